#pragma once

#include "common/MessageBoxes.h"

#include <windows.h>

// Modal MessageBoxW boxes titled with the application title, owned by the given window (none:
// they stand alone). MessageBoxW runs its own message loop, so timers keep ticking under a box.
class Win32MessageBoxes : public MessageBoxes {
public:
    explicit Win32MessageBoxes(HWND owner = nullptr) : m_owner(owner) {}

    void ShowMessage(const std::string& text) override;
    void ShowError(const std::string& text) override;

private:
    void Show(const std::string& text, UINT icon) const;

    HWND m_owner;
};
