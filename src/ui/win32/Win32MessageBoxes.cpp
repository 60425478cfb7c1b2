#include "ui/win32/Win32MessageBoxes.h"

#include "common/MessageTexts.h"
#include "platform/windows/Wide.h"

void Win32MessageBoxes::ShowMessage(const std::string& text) {
    Show(text, 0);
}

void Win32MessageBoxes::ShowError(const std::string& text) {
    Show(text, MB_ICONERROR);
}

void Win32MessageBoxes::Show(const std::string& text, UINT icon) const {
    MessageBoxW(m_owner, WideFromUtf8(text).c_str(), WideFromUtf8(texts::kApplicationTitle).c_str(),
                MB_OK | icon);
}
