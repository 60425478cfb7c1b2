// Tells where an item of the agent's tray menu shows, so that the end-to-end test can click it
// with the mouse as an operator does: under Wine the menu of a tray icon takes no keys from the X
// server (its owner, the agent's hidden main window, never has the keyboard focus there), and one
// process cannot read another's menu. So this program opens the same menu itself, built by the
// same function with the same system metrics, notes where the item shows within the menu's
// window, and closes it again. Prints "<dx> <dy>": the middle of the item whose text is the given
// caption, from the menu window's top-left corner.
// Usage: E2eMenuItem.exe <caption>. Exits 1 when the menu has no such item.
#include "shells/win32/MainWindow.h"

#include <cstdio>
#include <optional>
#include <string>
#include <windows.h>

namespace {

std::wstring g_caption;
std::optional<POINT> g_offset;

LRESULT CALLBACK OwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_ENTERIDLE && wParam == MSGF_MENU) {
        const HWND menuWindow = reinterpret_cast<HWND>(lParam);
        const auto menu = reinterpret_cast<HMENU>(SendMessageW(menuWindow, MN_GETHMENU, 0, 0));
        RECT frame{};
        GetWindowRect(menuWindow, &frame);
        for (int item = 0; item < GetMenuItemCount(menu); ++item) {
            wchar_t text[256] = {};
            GetMenuStringW(menu, static_cast<UINT>(item), text, 256, MF_BYPOSITION);
            RECT rect{};
            if (g_caption == text &&
                GetMenuItemRect(nullptr, menu, static_cast<UINT>(item), &rect)) {
                g_offset = POINT{(rect.left + rect.right) / 2 - frame.left,
                                 (rect.top + rect.bottom) / 2 - frame.top};
            }
        }
        EndMenu();
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: E2eMenuItem.exe <caption>\n");
        return 2;
    }
    g_caption = argv[1];
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = OwnerProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"E2eMenuItemOwner";
    RegisterClassW(&windowClass);
    HWND owner = CreateWindowExW(0, windowClass.lpszClassName, L"", WS_POPUP, 0, 0, 1, 1, nullptr,
                                 nullptr, windowClass.hInstance, nullptr);
    HMENU menu = Win32MainWindow::MakePopupMenu();
    TrackPopupMenu(menu, TPM_RIGHTBUTTON | TPM_RETURNCMD | TPM_NONOTIFY, 100, 100, 0, owner,
                   nullptr);
    DestroyMenu(menu);
    DestroyWindow(owner);
    if (!g_offset) {
        std::fprintf(stderr, "the menu has no such item\n");
        return 1;
    }
    std::printf("%ld %ld\n", g_offset->x, g_offset->y);
    return 0;
}
