#include "shells/win32/Win32PollTimer.h"

#include "os/windows/Wide.h"

#include <algorithm>
#include <stdexcept>

namespace {

constexpr wchar_t kClassName[] = L"AgentPollTimer";

} // namespace

Win32PollTimer::Win32PollTimer(std::function<void()> onTick) : m_onTick(std::move(onTick)) {
    static const ATOM atom = [] {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = &Procedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = kClassName;
        return RegisterClassExW(&windowClass);
    }();
    if (atom == 0) {
        throw std::runtime_error("RegisterClassExW: " + WindowsErrorText(GetLastError()));
    }
    HWND window = CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    if (window == nullptr) {
        throw std::runtime_error("CreateWindowExW: " + WindowsErrorText(GetLastError()));
    }
    m_window.reset(window);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

Win32PollTimer::~Win32PollTimer() {
    Disarm();
    SetWindowLongPtrW(m_window.get(), GWLP_USERDATA, 0);
}

void Win32PollTimer::SetEnabled(bool enabled) {
    // Enabling a running timer leaves its count alone, as disabling a stopped one does.
    if (enabled == m_enabled) {
        return;
    }
    m_enabled = enabled;
    if (enabled) {
        Arm();
    } else {
        Disarm();
    }
}

void Win32PollTimer::SetInterval(int milliseconds) {
    m_interval = milliseconds;
    if (m_enabled) {
        Arm();
    }
}

void Win32PollTimer::Arm() {
    Disarm();
    // Identifiers run from 1: 0 would mean no timer.
    m_timerId = m_timerId % 0xFFFF + 1;
    if (SetTimer(m_window.get(), m_timerId, static_cast<UINT>(std::max(0, m_interval)), nullptr) ==
        0) {
        throw std::runtime_error("SetTimer: " + WindowsErrorText(GetLastError()));
    }
}

void Win32PollTimer::Disarm() {
    KillTimer(m_window.get(), m_timerId);
}

LRESULT CALLBACK Win32PollTimer::Procedure(HWND window, UINT message, WPARAM wParam,
                                           LPARAM lParam) noexcept {
    auto* self = reinterpret_cast<Win32PollTimer*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_TIMER && self != nullptr) {
        if (self->m_enabled && wParam == self->m_timerId) {
            self->m_onTick();
        }
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}
