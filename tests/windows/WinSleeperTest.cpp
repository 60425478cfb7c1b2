#include "platform/windows/WinSleeper.h"

#include <algorithm>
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

// The window of the test, which records what reaches it.
class RecordingWindow {
public:
    RecordingWindow() {
        static const ATOM windowClass = [] {
            WNDCLASSEXW description{};
            description.cbSize = sizeof description;
            description.lpfnWndProc = RecordingProcedure;
            description.hInstance = GetModuleHandleW(nullptr);
            description.lpszClassName = L"WinSleeperTestWindow";
            return RegisterClassExW(&description);
        }();
        m_window = CreateWindowExW(0, L"WinSleeperTestWindow", L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                   nullptr, GetModuleHandleW(nullptr), nullptr);
        g_received.clear();
        (void)windowClass;
    }
    RecordingWindow(const RecordingWindow&) = delete;
    RecordingWindow& operator=(const RecordingWindow&) = delete;
    ~RecordingWindow() { DestroyWindow(m_window); }

    HWND get() const { return m_window; }

private:
    HWND m_window = nullptr;
};

// A print cycle's wait runs the thread's message loop instead of hanging its windows: what other
// threads and the system send (the session's end asks with WM_QUERYENDSESSION) is answered, and
// what is posted (the tray icon's clicks, a notice's close button, its timer) is handled. The
// wait lasts its whole time all the same.
TEST(WinSleeper, AnswersAndHandlesMessagesDuringTheWait) {
    RecordingWindow window;
    ASSERT_NE(window.get(), nullptr);
    ASSERT_TRUE(PostMessageW(window.get(), kPosted, 0, 0));

    std::atomic<bool> waitOver{false};
    std::atomic<bool> answeredDuringTheWait{false};
    std::atomic<LRESULT> answer{0};
    std::thread sender([&] {
        DWORD_PTR result = 0;
        const LRESULT sent =
            SendMessageTimeoutW(window.get(), kSent, 0, 0, SMTO_BLOCK, 20000, &result);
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
    EXPECT_EQ(std::count(g_received.begin(), g_received.end(), kPosted), 1)
        << "the posted message was not handled in the wait";
    EXPECT_EQ(std::count(g_received.begin(), g_received.end(), kSent), 1);
}

// A quit request during the wait belongs to the message loop: the wait lasts its whole time all
// the same, and leaves the request for the loop.
TEST(WinSleeper, LeavesAQuitRequestForTheMessageLoop) {
    PostQuitMessage(7);

    const auto start = std::chrono::steady_clock::now();
    WinSleeper().Sleep(std::chrono::milliseconds(500));
    const auto waited = std::chrono::steady_clock::now() - start;

    EXPECT_GE(waited, std::chrono::milliseconds(500));
    MSG message{};
    ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(message.wParam, 7U);
}

} // namespace
