#pragma once

#include "common/MessageBoxes.h"

#include <windows.h>

// Modal MessageBoxW boxes titled with the application title. A box belongs to the window it
// answers and is modal to it: the innermost window of the calling thread that made itself the
// boxes' owner (BoxOwnerScope: the CNPJ dialog while it shows, over the agent's hidden main
// window), or none before any exists. So a box opens in front of its window, which takes no
// input until the box is closed, and has no taskbar button of its own; a box of the hidden main
// window comes to the foreground, since nothing of the agent's is on screen to bring it there.
// MessageBoxW runs its own message loop, so timers keep ticking under a box.
class Win32MessageBoxes : public MessageBoxes {
public:
    void ShowMessage(const std::string& text) override;
    void ShowError(const std::string& text) override;

    // The window the calling thread's boxes belong to now, or none.
    static HWND CurrentOwner();

private:
    static void Show(const std::string& text, UINT icon);
};

// Makes a window the owner of the boxes its thread shows while the scope lasts; the previous
// owner takes over again when it ends.
class BoxOwnerScope {
public:
    explicit BoxOwnerScope(HWND owner);
    BoxOwnerScope(const BoxOwnerScope&) = delete;
    BoxOwnerScope& operator=(const BoxOwnerScope&) = delete;
    ~BoxOwnerScope();

private:
    HWND m_owner;
};
