/*
 * Compares names folding only the letters A to Z, and writes a name as a backquoted identifier.
 */
#include "printing/database/SqlNames.h"

#include <algorithm>

// Names of different lengths never match; bytes outside A to Z, UTF-8 ones included, must be
// equal.
bool SameName(std::string_view a, std::string_view b) {
    const auto lower = [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    };
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [&](char x, char y) { return lower(x) == lower(y); });
}

std::string QuoteName(std::string_view name) {
    std::string quoted = "`";
    for (char c : name) {
        quoted += c;
        // A backquote is doubled, so a`b is written `a``b`.
        if (c == '`') {
            quoted += '`';
        }
    }
    return quoted + "`";
}
