#pragma once

#include "common/PollTimer.h"
#include "shells/win32/NoticeHandles.h"

#include <functional>
#include <windows.h>

// The poll timer over SetTimer on a message-only window of its own: calls onTick every
// Interval() ms while enabled, the first time an interval after it is enabled. Changing the
// interval of an enabled timer starts its count again, as a QTimer does. Ticks come from the
// message loop of the thread that made the timer.
class Win32PollTimer : public PollTimer {
public:
    explicit Win32PollTimer(std::function<void()> onTick);
    ~Win32PollTimer() override;
    Win32PollTimer(const Win32PollTimer&) = delete;
    Win32PollTimer& operator=(const Win32PollTimer&) = delete;

    void SetEnabled(bool enabled) override;
    bool Enabled() const override { return m_enabled; }
    void SetInterval(int milliseconds) override;
    int Interval() const override { return m_interval; }

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam,
                                      LPARAM lParam) noexcept;
    void Arm();
    void Disarm();

    std::function<void()> m_onTick;
    int m_interval = 0;
    bool m_enabled = false;
    // Each arming takes a new identifier, so a tick of an earlier count is never taken for one of
    // the current count.
    UINT_PTR m_timerId = 0;
    UniqueWindow m_window;
};
