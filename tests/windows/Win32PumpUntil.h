#pragma once

#include "support/Patience.h"

#include <chrono>
#include <windows.h>

// Runs this thread's message loop until the condition holds or the time is up; returns the
// condition's last value. For what windows and timers of this thread do from the loop.
template <typename Condition>
bool PumpUntil(Condition condition, std::chrono::milliseconds timeout = kPatience) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        if (condition()) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        // Wakes at the next message, or soon for conditions that no message announces.
        MsgWaitForMultipleObjectsEx(0, nullptr, 10, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
}
