/*
 * Scans a statement's text once, copying it into the server text and turning each colon-name
 * outside quotes into "?", while recording which parameter each "?" serves and where it stands.
 * ValueAt and WithValues read values through that record, and Value finds a parameter by name for
 * assignment.
 */
#include "printing/database/NamedParameters.h"

#include "printing/database/DatabaseErrors.h"
#include "printing/database/SqlNames.h"

#include <algorithm>
#include <iterator>

namespace {

bool IsNameCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

} // namespace

NamedParameters::NamedParameters(std::string_view sql) : NamedParameters(sql, NamedParameters()) {}

NamedParameters::NamedParameters(std::string_view sql, const NamedParameters& previous) {
    char quote = 0;
    for (std::size_t i = 0; i < sql.size(); ++i) {
        const char c = sql[i];
        // Inside quotes every character is copied as it is; in '...' and "..." a backslash copies
        // the next character too, so an escaped quote does not end the quoted text.
        if (quote != 0) {
            m_serverSql += c;
            if (c == '\\' && quote != '`' && i + 1 < sql.size()) {
                m_serverSql += sql[++i];
            } else if (c == quote) {
                quote = 0;
            }
            continue;
        }
        // The opening quote itself is still copied by the test below, since it is not a colon.
        if (c == '\'' || c == '"' || c == '`') {
            quote = c;
        }
        // A colon not followed by a name character ("::", ": x", or one at the end) stays as plain
        // text.
        if (c != ':' || i + 1 >= sql.size() || !IsNameCharacter(sql[i + 1])) {
            m_serverSql += c;
            continue;
        }
        std::size_t end = i + 1;
        while (end < sql.size() && IsNameCharacter(sql[end])) {
            ++end;
        }
        const std::string name(sql.substr(i + 1, end - i - 1));
        // SameName ignores ASCII case, so ":id" and ":ID" share one entry, kept under the first
        // spelling met.
        auto same = [&](const auto& param) { return SameName(param.first, name); };
        auto found = std::find_if(m_params.begin(), m_params.end(), same);
        if (found == m_params.end()) {
            // A name new to this text takes its value from previous when it is there, otherwise
            // empty.
            auto kept = std::find_if(previous.m_params.begin(), previous.m_params.end(), same);
            m_params.emplace_back(name,
                                  kept == previous.m_params.end() ? std::string() : kept->second);
            found = std::prev(m_params.end());
        }
        m_order.push_back(static_cast<std::size_t>(found - m_params.begin()));
        m_placeholders.push_back(m_serverSql.size());
        m_serverSql += '?';
        // The loop's ++i then lands just past the name: "WHERE a=:id AND b=:ID" becomes "WHERE a=?
        // AND b=?", with one parameter, order {0,0} and placeholders at 8 and 16.
        i = end - 1;
    }
}

const std::string& NamedParameters::ValueAt(std::size_t placeholder) const {
    // at() throws std::out_of_range for a placeholder number at or past PlaceholderCount.
    return m_params[m_order.at(placeholder)].second;
}

std::string& NamedParameters::Value(std::string_view name) {
    for (auto& param : m_params) {
        if (SameName(param.first, name)) {
            return param.second;
        }
    }
    throw DatabaseError("Parâmetro '" + std::string(name) + "' não encontrado", 0);
}

std::string
NamedParameters::WithValues(const std::function<std::string(const std::string&)>& quote) const {
    std::string sql;
    std::size_t from = 0;
    for (std::size_t i = 0; i < m_placeholders.size(); ++i) {
        sql.append(m_serverSql, from, m_placeholders[i] - from);
        sql += quote(m_params[m_order[i]].second);
        // Skipping one character leaves out the "?" that the value replaced.
        from = m_placeholders[i] + 1;
    }
    sql.append(m_serverSql, from, std::string::npos);
    return sql;
}
