/*
 * Turns each BoundValue into a MYSQL_BIND whose buffer points into this object's own parallel
 * vectors, one slot per value. Numeric kinds whose text parses whole are sent as numbers; anything
 * else, including numeric text that fails to parse, is sent as its bytes.
 */
#include "printing/database/StatementBinds.h"

#include <charconv>
#include <mysql.h>
#include <system_error>

namespace {

// Succeeds only when all of the text is read without error: "12" passes, while "12a", "" and an
// out-of-range number fail.
template <typename Number> bool ParseWhole(const std::string& text, Number& value) {
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

} // namespace

// Every vector is sized once here and never grown, so the addresses Set stores in the binds stay
// fixed.
StatementBinds::StatementBinds(const std::vector<BoundValue>& values)
    : m_binds(values.size()), m_lengths(values.size()), m_texts(values.size()),
      m_integers(values.size()), m_doubles(values.size()), m_floats(values.size()) {
    for (std::size_t i = 0; i < values.size(); ++i) {
        Set(i, values[i]);
    }
}

StatementBinds::~StatementBinds() = default;

st_mysql_bind* StatementBinds::Binds() noexcept {
    return m_binds.data();
}

void StatementBinds::Set(std::size_t index, const BoundValue& value) {
    MYSQL_BIND& bind = m_binds[index];
    // Zeroing the bind leaves no field from an earlier value behind.
    bind = MYSQL_BIND{};
    if (value.null) {
        bind.buffer_type = MYSQL_TYPE_NULL;
        return;
    }
    switch (value.kind) {
    case ColumnKind::Integer: {
        long long signedValue = 0;
        // A signed number is kept in the unsigned slot as its bit pattern, with is_unsigned 0 so
        // the library reads it as signed again; "-1" is stored as all ones.
        if (value.isUnsigned ? ParseWhole(value.text, m_integers[index])
                             : ParseWhole(value.text, signedValue)) {
            if (!value.isUnsigned) {
                m_integers[index] = static_cast<unsigned long long>(signedValue);
            }
            bind.buffer_type = MYSQL_TYPE_LONGLONG;
            bind.buffer = &m_integers[index];
            bind.is_unsigned = value.isUnsigned ? 1 : 0;
            return;
        }
        break;
    }
    case ColumnKind::Bit:
        // The bytes, most significant first, as the number they hold.
        if (value.text.size() <= sizeof(unsigned long long)) {
            unsigned long long number = 0;
            for (const char byte : value.text) {
                number = (number << 8) | static_cast<unsigned char>(byte);
            }
            m_integers[index] = number;
            bind.buffer_type = MYSQL_TYPE_LONGLONG;
            bind.buffer = &m_integers[index];
            bind.is_unsigned = true;
            return;
        }
        break;
    case ColumnKind::Double:
        if (ParseWhole(value.text, m_doubles[index])) {
            bind.buffer_type = MYSQL_TYPE_DOUBLE;
            bind.buffer = &m_doubles[index];
            return;
        }
        break;
    case ColumnKind::Float:
        if (ParseWhole(value.text, m_floats[index])) {
            bind.buffer_type = MYSQL_TYPE_FLOAT;
            bind.buffer = &m_floats[index];
            return;
        }
        break;
    default:
        break;
    }
    // Decimal goes as its text under NEWDECIMAL; text kinds and failed parses go as a string.
    m_texts[index] = value.text;
    m_lengths[index] = m_texts[index].size();
    bind.buffer_type =
        value.kind == ColumnKind::Decimal ? MYSQL_TYPE_NEWDECIMAL : MYSQL_TYPE_STRING;
    bind.buffer = m_texts[index].data();
    bind.buffer_length = m_texts[index].size();
    bind.length = &m_lengths[index];
}
