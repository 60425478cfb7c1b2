#pragma once

#include <string>
#include <string_view>

// Column and parameter names compared as the server does for ASCII letters, whatever the locale.
bool SameName(std::string_view a, std::string_view b);

// The name as an SQL identifier in backquotes, a backquote in it doubled.
std::string QuoteName(std::string_view name);
