#include "platform/windows/WinSleeper.h"

#include <algorithm>
#include <chrono>
#include <windows.h>

void WinSleeper::Sleep(std::chrono::milliseconds duration) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::max(duration, std::chrono::milliseconds(0));
    for (;;) {
        const auto left = deadline - Clock::now();
        if (left <= Clock::duration::zero()) {
            return;
        }
        // Rounded up: a wait that wakes a little early goes round again.
        const auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(left).count();
        if (::MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(milliseconds),
                                          QS_SENDMESSAGE, 0) == WAIT_OBJECT_0) {
            // Looking for sent messages delivers them to their windows; nothing is removed.
            MSG message;
            ::PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        }
    }
}
