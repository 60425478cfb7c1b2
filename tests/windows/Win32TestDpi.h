#pragma once

#include <cwchar>
#include <iterator>
#include <windows.h>

// The scale the window tests run at. tests/windows/with-xvfb-wine.sh gives the test's Wine the dpi
// named by AGENT_WINE_DPI (without it, 96: 100 %), and the window tests' programs carry the agent's
// manifest, so they are per-monitor aware as the agent is.
inline UINT TestDpi() {
    wchar_t value[16] = {};
    const DWORD length =
        GetEnvironmentVariableW(L"AGENT_WINE_DPI", value, static_cast<DWORD>(std::size(value)));
    if (length == 0 || length >= std::size(value)) {
        return 96;
    }
    return static_cast<UINT>(std::wcstoul(value, nullptr, 10));
}

// A length given at 96 dpi, at another dpi, to the nearest pixel.
inline int AtDpi(int pixels, UINT dpi) {
    return static_cast<int>((static_cast<UINT>(pixels) * dpi + 48) / 96);
}

inline int AtTestDpi(int pixels) {
    return AtDpi(pixels, TestDpi());
}

// A rectangle given at 96 dpi, each edge at another dpi.
inline RECT AtDpi(const RECT& at, UINT dpi) {
    return {AtDpi(at.left, dpi), AtDpi(at.top, dpi), AtDpi(at.right, dpi), AtDpi(at.bottom, dpi)};
}

// Where a child window is, in its parent's client area.
inline RECT RectInParent(HWND child) {
    RECT rect{};
    GetWindowRect(child, &rect);
    MapWindowPoints(HWND_DESKTOP, GetParent(child), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// The character height of a control's font, in pixels.
inline int FontPixelsOf(HWND control) {
    LOGFONTW font{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)), sizeof font,
               &font);
    return -font.lfHeight;
}

// Tells a window that its monitor's scale changed, as Windows does, with the outer rectangle
// Windows suggests for it.
inline void ChangeDpi(HWND window, UINT dpi, RECT suggested) {
    SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
}
