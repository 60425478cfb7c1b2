#pragma once

#include <memory>
#include <string>
#include <string_view>

// Converts text, one character at a time, to the character set the system writes text files in:
// the locale's (nl_langinfo(CODESET)) on Linux, the ANSI code page on Windows.
class SystemCodePage {
public:
    SystemCodePage();
    SystemCodePage(const SystemCodePage&) = delete;
    SystemCodePage& operator=(const SystemCodePage&) = delete;
    ~SystemCodePage();

    // Appends the character (one whole, well-formed UTF-8 sequence) in the system's character set;
    // false, appending nothing, when that set cannot hold it.
    bool Append(std::string_view character, std::string& out);

private:
    struct Converter;
    std::unique_ptr<Converter> m_converter;
};
