#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The named parameters of a statement's text and the values given to them. A parameter is a colon
// followed by ASCII letters, digits and underscores, outside quoted text ('...', "..." and `...`,
// where a backslash takes the next character along in the first two). Names match with letters in
// either case: one used twice is one parameter. Comments are not told apart from the rest of the
// text. The text the server receives has a "?" for each use of a parameter.
class NamedParameters {
public:
    NamedParameters() = default;
    // The parameters of sql, each with an empty value.
    explicit NamedParameters(std::string_view sql);
    // The parameters of sql; one named as a parameter of previous keeps its value.
    NamedParameters(std::string_view sql, const NamedParameters& previous);

    // The text for the server: each use of a parameter replaced by "?".
    const std::string& ServerSql() const noexcept { return m_serverSql; }
    // How many "?" of the parameters the server text holds.
    std::size_t PlaceholderCount() const noexcept { return m_order.size(); }
    // The value of the parameter that the placeholder-th "?" stands for.
    const std::string& ValueAt(std::size_t placeholder) const;
    // The parameter's value, to read or assign; DatabaseError when the text has no such
    // parameter.
    std::string& Value(std::string_view name);
    // The server text with each "?" of a parameter replaced by its value as quote writes it.
    std::string WithValues(const std::function<std::string(const std::string&)>& quote) const;

private:
    std::string m_serverSql;
    std::vector<std::pair<std::string, std::string>> m_params; // name, value
    std::vector<std::size_t> m_order;                          // index into m_params per "?"
    std::vector<std::size_t> m_placeholders;                   // where each "?" stands
};
