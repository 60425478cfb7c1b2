#pragma once

#include "printing/database/ColumnKind.h"

#include <cstddef>
#include <string>
#include <vector>

struct st_mysql_bind;

// A value bound to a statement: NULL, or text sent as its column's own type where comparing it as
// text could match another value (numbers, bits) or miss this one.
struct BoundValue {
    bool null = false;
    std::string text;
    ColumnKind kind = ColumnKind::BinaryText;
    bool isUnsigned = false;
};

// The client library's bind buffers for a statement's parameters, each value as its column's kind
// asks, from copies of its own: the object must outlive the execution, the values need not.
class StatementBinds {
public:
    explicit StatementBinds(const std::vector<BoundValue>& values);
    StatementBinds(const StatementBinds&) = delete;
    StatementBinds& operator=(const StatementBinds&) = delete;
    ~StatementBinds();

    // The buffers, one per value, for mysql_stmt_bind_param.
    st_mysql_bind* Binds() noexcept;

private:
    void Set(std::size_t index, const BoundValue& value);

    std::vector<st_mysql_bind> m_binds;
    std::vector<unsigned long> m_lengths;
    std::vector<std::string> m_texts;
    std::vector<unsigned long long> m_integers;
    std::vector<double> m_doubles;
    std::vector<float> m_floats;
};
