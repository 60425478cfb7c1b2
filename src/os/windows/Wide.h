#pragma once

#include <string>
#include <string_view>

// UTF-8 and the UTF-16 of Windows' wide functions, both ways; bytes that are not UTF-8 become
// U+FFFD.
std::wstring WideFromUtf8(std::string_view utf8);
std::string Utf8FromWide(std::wstring_view wide);

// The text of a Windows error code (GetLastError), in UTF-8, without the trailing line break.
std::string WindowsErrorText(unsigned long code);
