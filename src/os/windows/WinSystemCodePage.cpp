#include "os/SystemCodePage.h"
#include "os/windows/Wide.h"

#include <windows.h>

// Windows converts to the ANSI code page by itself: nothing to keep between characters.
struct SystemCodePage::Converter {};

SystemCodePage::SystemCodePage() = default;
SystemCodePage::~SystemCodePage() = default;

bool SystemCodePage::Append(std::string_view character, std::string& out) {
    const std::wstring wide = WideFromUtf8(character);
    if (wide.empty()) {
        return false;
    }
    // As Windows programs convert text for ANSI files: best-fit letters where the code page has
    // them, its substitute character where it has nothing close.
    char buffer[16];
    const int length = WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()),
                                           buffer, sizeof buffer, nullptr, nullptr);
    if (length <= 0) {
        return false;
    }
    out.append(buffer, static_cast<std::size_t>(length));
    return true;
}
