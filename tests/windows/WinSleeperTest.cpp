#include "platform/windows/WinSleeper.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>
#include <vector>
#include <windows.h>

namespace {

constexpr UINT kSent = WM_APP + 1;
constexpr UINT kPosted = WM_APP + 2;
constexpr LRESULT kAnswer = 42;

// What reached the test's window, in order.
std::vector<UINT> g_received;

LRESULT CALLBACK RecordingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kSent || message == kPosted) {
        g_received.push_back(message);
        return message == kSent ? kAnswer : 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// A print cycle's wait leaves the thread's windows answering what other threads and the system
// send them (the session's end asks with WM_QUERYENDSESSION) instead of hanging them; what is
// posted (timer ticks, menu commands) waits for the message loop, so no handler runs inside the
// wait. The wait lasts its whole time all the same.
TEST(WinSleeper, AnswersSentMessagesDuringTheWaitAndLeavesPostedOnesForTheLoop) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = RecordingProcedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"WinSleeperTestWindow";
    ASSERT_NE(RegisterClassExW(&windowClass), 0);
    HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                  nullptr, windowClass.hInstance, nullptr);
    ASSERT_NE(window, nullptr);
    g_received.clear();
    ASSERT_TRUE(PostMessageW(window, kPosted, 0, 0));

    std::atomic<bool> waitOver{false};
    std::atomic<bool> answeredDuringTheWait{false};
    std::atomic<LRESULT> answer{0};
    std::thread sender([&] {
        DWORD_PTR result = 0;
        const LRESULT sent = SendMessageTimeoutW(window, kSent, 0, 0, SMTO_BLOCK, 20000, &result);
        answeredDuringTheWait = sent != 0 && !waitOver;
        answer = static_cast<LRESULT>(result);
    });
    const auto start = std::chrono::steady_clock::now();
    WinSleeper().Sleep(std::chrono::seconds(3));
    const auto waited = std::chrono::steady_clock::now() - start;
    waitOver = true;
    sender.join();

    EXPECT_TRUE(answeredDuringTheWait) << "the sent message waited for the end of the wait";
    EXPECT_EQ(answer, kAnswer);
    EXPECT_GE(waited, std::chrono::seconds(3));
    EXPECT_EQ(g_received, std::vector<UINT>{kSent}) << "a posted message ran inside the wait";
    MSG message{};
    EXPECT_TRUE(PeekMessageW(&message, window, kPosted, kPosted, PM_REMOVE))
        << "the posted message is no longer waiting for the loop";
    DestroyWindow(window);
}

} // namespace
