#include "shells/win32/Win32MessageBoxes.h"

#include "common/MessageTexts.h"
#include "os/windows/Wide.h"

#include <algorithm>
#include <vector>

namespace {

// The windows that made themselves the owner of the thread's boxes, the innermost last.
std::vector<HWND>& Owners() {
    thread_local std::vector<HWND> owners;
    return owners;
}

} // namespace

void Win32MessageBoxes::ShowMessage(const std::string& text) {
    Show(text, 0);
}

void Win32MessageBoxes::ShowError(const std::string& text) {
    Show(text, MB_ICONERROR);
}

HWND Win32MessageBoxes::CurrentOwner() {
    return Owners().empty() ? nullptr : Owners().back();
}

void Win32MessageBoxes::Show(const std::string& text, UINT icon) {
    HWND owner = CurrentOwner();
    const UINT foreground = owner == nullptr || !::IsWindowVisible(owner) ? MB_SETFOREGROUND : 0;
    ::MessageBoxW(owner, WideFromUtf8(text).c_str(), WideFromUtf8(texts::kApplicationTitle).c_str(),
                  MB_OK | icon | foreground);
}

BoxOwnerScope::BoxOwnerScope(HWND owner) : m_owner(owner) {
    Owners().push_back(owner);
}

BoxOwnerScope::~BoxOwnerScope() {
    // The last entry of this window: scopes that end out of order leave the others as they are.
    auto& owners = Owners();
    const auto found = std::find(owners.rbegin(), owners.rend(), m_owner);
    if (found != owners.rend()) {
        owners.erase(std::next(found).base());
    }
}
