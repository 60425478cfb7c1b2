#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// The agent's text is UTF-8 everywhere; a path made from a std::string, or turned into one, would
// take the ANSI code page on Windows. These convert between the two the same way on every system.
std::filesystem::path PathFromUtf8(std::string_view utf8);
std::string Utf8FromPath(const std::filesystem::path& path);

// The system's separator between the parts of a path ('/' on Linux, '\' on Windows), for paths
// composed as text, such as the ones a program is given on its command line.
inline constexpr char kPathSeparator =
    static_cast<char>(std::filesystem::path::preferred_separator);
