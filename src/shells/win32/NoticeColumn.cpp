/*
 * Keeps notice windows in one vertical stack. Add and Remove update the list, then Restack walks
 * it from first to last and places each notice above the one before, topmost and without
 * activating it.
 */
#include "shells/win32/NoticeColumn.h"

#include "shells/win32/WindowParts.h"

#include <algorithm>

namespace {
constexpr int kSpacing = 4;
}

void Win32NoticeColumn::Add(HWND notice) {
    m_notices.push_back(notice);
    Restack();
}

void Win32NoticeColumn::Remove(HWND notice) {
    std::erase(m_notices, notice);
    Restack();
}

void Win32NoticeColumn::Restack() const {
    RECT area{};
    // Without a work area, nothing moves.
    if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0)) {
        return;
    }
    LONG bottom = area.bottom;
    for (HWND notice : m_notices) {
        RECT frame{};
        if (!GetWindowRect(notice, &frame)) {
            continue;
        }
        bottom -= frame.bottom - frame.top;
        SetWindowPos(notice, HWND_TOPMOST, area.left, bottom, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
        bottom -= Scaled(kSpacing, WindowDpi(notice));
    }
}
