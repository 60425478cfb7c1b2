#include "platform/windows/WinSleeper.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <windows.h>

void WinSleeper::Sleep(std::chrono::milliseconds duration) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::max(duration, std::chrono::milliseconds(0));
    // A quit request that came meanwhile: it is the message loop's, and goes back to it.
    std::optional<WPARAM> quit;
    for (;;) {
        const auto left = deadline - Clock::now();
        if (left <= Clock::duration::zero()) {
            break;
        }
        // Rounded up: a wait that wakes a little early goes round again.
        const auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(left).count();
        if (quit) {
            ::Sleep(static_cast<DWORD>(milliseconds));
            continue;
        }
        if (::MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(milliseconds), QS_ALLINPUT,
                                          MWMO_INPUTAVAILABLE) != WAIT_OBJECT_0) {
            continue;
        }
        MSG message;
        while (!quit && ::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                quit = message.wParam;
                break;
            }
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
    }
    if (quit) {
        ::PostQuitMessage(static_cast<int>(*quit));
    }
}
