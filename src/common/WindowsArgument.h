#pragma once

#include <string>
#include <string_view>

// The argument in double quotes, written so that a Windows program reads back exactly this text
// as one argument (the Microsoft C runtime's and CommandLineToArgvW's rules): a double quote
// inside is escaped with a backslash, and the backslashes before it or before the closing quote
// are doubled; any other backslash stays as it is (\\server\printer passes unchanged).
std::string QuoteWindowsArgument(std::string_view argument);
