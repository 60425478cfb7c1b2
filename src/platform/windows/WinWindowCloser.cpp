/*
 * Finds the top-level window whose title matches exactly and posts it WM_CLOSE, without waiting;
 * false when no window is found or the post fails.
 */
#include "platform/windows/WinWindowCloser.h"

#include "os/windows/Wide.h"

#include <windows.h>

bool WinWindowCloser::RequestClose(const std::string& title) {
    const HWND window = FindWindowW(nullptr, WideFromUtf8(title).c_str());
    return window != nullptr && PostMessageW(window, WM_CLOSE, 0, 0) != 0;
}
