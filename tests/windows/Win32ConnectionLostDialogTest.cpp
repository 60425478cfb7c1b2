#include "Win32TestDpi.h"
#include "os/windows/Wide.h"
#include "shells/win32/ConnectionLostDialog.h"
#include "shells/win32/WindowParts.h"
#include "support/ConnectionLostCases.h"
#include "support/Patience.h"
#include "support/StartupFakes.h"
#include "support/TemporaryDirectory.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>
#include <windows.h>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A one-second timer fires no earlier than its interval; a loaded machine delivers it late, so
// only the earliest moments are bounded.
constexpr milliseconds kFirstTickEarliest{900};
constexpr milliseconds kSecondTickEarliest{1800};

std::string WindowText(HWND window) {
    wchar_t buffer[256] = {};
    ::GetWindowTextW(window, buffer, static_cast<int>(std::size(buffer)));
    return Utf8FromWide(buffer);
}

// Handles this thread's messages as the dialog's message loop does, checking the condition after
// each one, until it holds or the time is up. Returns the condition's last value.
template <typename Condition>
bool PumpUntil(HWND dialog, Condition condition, milliseconds timeout = kPatience) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        MSG message{};
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != FALSE) {
            if (!::IsDialogMessageW(dialog, &message)) {
                ::TranslateMessage(&message);
                ::DispatchMessageW(&message);
            }
            if (condition()) {
                return true;
            }
        }
        if (condition()) {
            return true;
        }
        const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            return false;
        }
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE,
                                    static_cast<DWORD>(std::min<long long>(left.count(), 100)),
                                    QS_ALLINPUT);
    }
}

// Handles every message already waiting, and those they post in turn.
void PumpPending(HWND dialog) {
    PumpUntil(
        dialog, [] { return false; }, milliseconds(0));
}

void PostKey(HWND target, UINT message, WPARAM key, LPARAM flags = 0) {
    ::PostMessageW(target, message, key, flags | 1);
    const UINT up = message == WM_SYSKEYDOWN ? WM_SYSKEYUP : WM_KEYUP;
    ::PostMessageW(target, up, key, flags | static_cast<LPARAM>(0xC0000001));
}

// Flags of a key's data: a key of the keypad's and editing block's own (keypad Enter), and the
// context bit, Alt held.
constexpr LPARAM kExtendedKey = 1 << 24;
constexpr LPARAM kAltHeld = 1 << 29;

// Holds Shift and Ctrl down in this thread's keyboard state, where a window reading the
// modifiers of a key looks, for as long as it lives.
class HeldModifiers {
public:
    HeldModifiers(bool shift, bool ctrl) {
        ::GetKeyboardState(m_before);
        BYTE held[256];
        std::copy(std::begin(m_before), std::end(m_before), std::begin(held));
        if (shift) {
            held[VK_SHIFT] = held[VK_LSHIFT] = 0x80;
        }
        if (ctrl) {
            held[VK_CONTROL] = held[VK_LCONTROL] = 0x80;
        }
        ::SetKeyboardState(held);
    }
    HeldModifiers(const HeldModifiers&) = delete;
    HeldModifiers& operator=(const HeldModifiers&) = delete;
    ~HeldModifiers() { ::SetKeyboardState(m_before); }

private:
    BYTE m_before[256] = {};
};

class Win32ConnectionLostDialogTest : public testing::Test {
protected:
    HWND Dialog() const { return m_dialog.Window(); }
    HWND Button1() const { return ::GetDlgItem(Dialog(), Win32ConnectionLostDialog::kButton1Id); }
    HWND Button2() const { return ::GetDlgItem(Dialog(), Win32ConnectionLostDialog::kButton2Id); }
    HWND Part(ConnectionLostPart part) const {
        switch (part) {
        case ConnectionLostPart::Reconectar:
            return Button1();
        case ConnectionLostPart::Finalizar:
            return Button2();
        case ConnectionLostPart::Dialog:
            break;
        }
        return Dialog();
    }

    void ShowAndWaitForTheFocus() {
        m_dialog.Show();
        ASSERT_TRUE(PumpUntil(Dialog(), [&] { return ::GetFocus() == Button1(); }))
            << "the focus is not on Reconectar";
    }

    RecordingApplication m_application;
    Win32ConnectionLostDialog m_dialog{m_application};
};

// --- Creation and showing -------------------------------------------------------------------

TEST_F(Win32ConnectionLostDialogTest, IsCreatedHiddenAndIdleWithItsLayout) {
    ASSERT_NE(Dialog(), nullptr);
    EXPECT_FALSE(m_dialog.IsVisible());
    EXPECT_EQ(m_dialog.SecondsLeft(), 0);
    EXPECT_FALSE(m_dialog.CountdownRunning());

    EXPECT_EQ(WindowText(Dialog()), "Conexão perdida");
    EXPECT_EQ(WindowDpi(Dialog()), TestDpi()) << "drawn at the screen's scale";
    const auto style = static_cast<DWORD>(::GetWindowLongPtrW(Dialog(), GWL_STYLE));
    // A title, no title-bar buttons, no window menu, a resizable border.
    EXPECT_NE(style & WS_CAPTION, 0U);
    EXPECT_EQ(style & (WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX), 0U);
    EXPECT_NE(style & WS_THICKFRAME, 0U);
    RECT client{};
    ::GetClientRect(Dialog(), &client);
    EXPECT_EQ(client.right, AtTestDpi(645));
    EXPECT_EQ(client.bottom, AtTestDpi(230));
    EXPECT_EQ(FontPixelsOf(Button1()), AtTestDpi(11));
    EXPECT_EQ(FontPixelsOf(::GetDlgItem(Dialog(), Win32ConnectionLostDialog::kLabel1Id)),
              AtTestDpi(20));

    EXPECT_EQ(WindowText(::GetDlgItem(Dialog(), Win32ConnectionLostDialog::kLabel1Id)),
              "Conexão com a base de dados perdida");
    EXPECT_EQ(WindowText(Button1()), "Reconectar");
    EXPECT_EQ(WindowText(Button2()), "Finalizar");
    EXPECT_EQ(::GetWindowLongPtrW(Button1(), GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);

    struct Placed {
        const char* name;
        HWND button;
        RECT at;
    };
    for (const Placed& p : {Placed{"Reconectar", Button1(), RECT{448, 157, 609, 222}},
                            Placed{"Finalizar", Button2(), RECT{321, 157, 442, 222}}}) {
        SCOPED_TRACE(p.name);
        const RECT rect = RectInParent(p.button);
        const RECT at = AtDpi(p.at, TestDpi());
        EXPECT_EQ(rect.left, at.left);
        EXPECT_EQ(rect.top, at.top);
        EXPECT_EQ(rect.right, at.right);
        EXPECT_EQ(rect.bottom, at.bottom);
    }
    // Reconectar heads the tab order, Finalizar follows it.
    EXPECT_EQ(::GetNextDlgTabItem(Dialog(), nullptr, FALSE), Button1());
    EXPECT_EQ(::GetNextDlgTabItem(Dialog(), Button1(), FALSE), Button2());
}

// Moved to a monitor of another scale, the dialog takes the place Windows suggests and lays its
// controls out and makes their fonts anew for that scale.
TEST_F(Win32ConnectionLostDialogTest, FollowsAScaleChange) {
    const UINT doubled = TestDpi() * 2;
    // Within the test screen (1280 x 800), which no window may outgrow.
    const RECT suggested{40, 30, 40 + 1000, 30 + 460};
    ChangeDpi(Dialog(), doubled, suggested);

    RECT frame{};
    ::GetWindowRect(Dialog(), &frame);
    EXPECT_EQ(frame.left, suggested.left);
    EXPECT_EQ(frame.top, suggested.top);
    EXPECT_EQ(frame.right, suggested.right);
    EXPECT_EQ(frame.bottom, suggested.bottom);
    const RECT reconectar = RectInParent(Button1());
    EXPECT_EQ(reconectar.left, AtDpi(448, doubled));
    EXPECT_EQ(reconectar.bottom, AtDpi(222, doubled));
    EXPECT_EQ(RectInParent(Button2()).left, AtDpi(321, doubled));
    HWND label = ::GetDlgItem(Dialog(), Win32ConnectionLostDialog::kLabel1Id);
    EXPECT_EQ(FontPixelsOf(Button1()), AtDpi(11, doubled));
    EXPECT_EQ(FontPixelsOf(label), AtDpi(20, doubled));
    EXPECT_GE(RectInParent(label).right - RectInParent(label).left, AtDpi(345, doubled));
}

TEST_F(Win32ConnectionLostDialogTest, ShowingStartsTheCountdownAndFocusesReconectar) {
    ShowAndWaitForTheFocus();
    EXPECT_TRUE(m_dialog.IsVisible());
    EXPECT_EQ(m_dialog.SecondsLeft(), 2);
    EXPECT_TRUE(m_dialog.CountdownRunning());
    // The caption is left to the ticks.
    EXPECT_EQ(WindowText(Button1()), "Reconectar");

    PostKey(Button1(), WM_KEYDOWN, VK_TAB);
    EXPECT_TRUE(PumpUntil(Dialog(), [&] { return ::GetFocus() == Button2(); }));
}

// --- The countdown --------------------------------------------------------------------------

// What Button1 showed, seen after each handled message, with when and whether the dialog showed.
struct Seen {
    milliseconds at;
    std::string caption;
    bool visible;
};

TEST_F(Win32ConnectionLostDialogTest, LeftAloneShowsOneThenZeroAndClosesAtTheSecondTick) {
    const auto start = Clock::now();
    m_dialog.Show();
    std::vector<Seen> seen;
    std::string last = WindowText(Button1());
    ASSERT_TRUE(PumpUntil(Dialog(), [&] {
        const std::string caption = WindowText(Button1());
        if (caption != last) {
            seen.push_back({std::chrono::duration_cast<milliseconds>(Clock::now() - start), caption,
                            m_dialog.IsVisible()});
            last = caption;
        }
        return !m_dialog.CountdownRunning();
    }));

    ASSERT_EQ(seen.size(), 2U);
    EXPECT_EQ(seen[0].caption, kReconectarInOne);
    EXPECT_TRUE(seen[0].visible);
    EXPECT_GE(seen[0].at, kFirstTickEarliest);
    // The second tick writes 0 and closes the dialog at once.
    EXPECT_EQ(seen[1].caption, kReconectarInZero);
    EXPECT_FALSE(seen[1].visible);
    EXPECT_GE(seen[1].at, kSecondTickEarliest);
    EXPECT_EQ(m_dialog.SecondsLeft(), 0);
    EXPECT_EQ(m_application.terminations, 0);
}

TEST_F(Win32ConnectionLostDialogTest, SecondShowingKeepsTheZeroCaptionUntilItsFirstTick) {
    m_dialog.Show();
    // The first showing's countdown, run ahead of its timer.
    m_dialog.Timer1Timer();
    EXPECT_EQ(WindowText(Button1()), kReconectarInOne);
    EXPECT_TRUE(m_dialog.IsVisible());
    m_dialog.Timer1Timer();
    ASSERT_FALSE(m_dialog.IsVisible());
    ASSERT_FALSE(m_dialog.CountdownRunning());
    ASSERT_EQ(WindowText(Button1()), kReconectarInZero);

    const auto start = Clock::now();
    m_dialog.Show();
    EXPECT_EQ(m_dialog.SecondsLeft(), 2);
    EXPECT_TRUE(m_dialog.CountdownRunning());
    EXPECT_EQ(WindowText(Button1()), kReconectarInZero);

    ASSERT_TRUE(PumpUntil(Dialog(), [&] { return WindowText(Button1()) != kReconectarInZero; }));
    EXPECT_GE(Clock::now() - start, kFirstTickEarliest);
    EXPECT_EQ(WindowText(Button1()), kReconectarInOne);
    EXPECT_TRUE(m_dialog.IsVisible());
}

// The cases are the Qt dialog's as well (ConnectionLostCases.h).
class Win32ConnectionLostReconectar
    : public Win32ConnectionLostDialogTest,
      public testing::WithParamInterface<ConnectionLostReconectarCase> {};

TEST_P(Win32ConnectionLostReconectar, ClosesAtOnceAndTheCountdownStopsByItselfAtZero) {
    ShowAndWaitForTheFocus();
    switch (GetParam().way) {
    case ConnectionLostReconectar::Click:
        ::PostMessageW(Button1(), BM_CLICK, 0, 0);
        break;
    case ConnectionLostReconectar::ReturnKey:
        PostKey(Button1(), WM_KEYDOWN, VK_RETURN);
        break;
    case ConnectionLostReconectar::KeypadEnterKey:
        PostKey(Button1(), WM_KEYDOWN, VK_RETURN, kExtendedKey);
        break;
    }
    PumpPending(Dialog());

    // Closed before the first tick; the countdown runs on while the dialog is hidden.
    EXPECT_FALSE(m_dialog.IsVisible());
    EXPECT_EQ(WindowText(Button1()), "Reconectar");
    EXPECT_TRUE(m_dialog.CountdownRunning());
    EXPECT_EQ(m_dialog.SecondsLeft(), 2);

    ASSERT_TRUE(PumpUntil(Dialog(), [&] { return !m_dialog.CountdownRunning(); }));
    EXPECT_EQ(WindowText(Button1()), kReconectarInZero);
    EXPECT_FALSE(m_dialog.IsVisible());
    EXPECT_EQ(m_dialog.SecondsLeft(), 0);
    EXPECT_EQ(m_application.terminations, 0);
}

INSTANTIATE_TEST_SUITE_P(Ways, Win32ConnectionLostReconectar,
                         testing::ValuesIn(kConnectionLostReconectarCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Win32ConnectionLostDialogTest, ShowModalReturnsWhenTheCountdownClosesIt) {
    const auto start = Clock::now();
    m_dialog.ShowModal();
    EXPECT_GE(Clock::now() - start, kSecondTickEarliest);
    EXPECT_FALSE(m_dialog.IsVisible());
    EXPECT_EQ(WindowText(Button1()), kReconectarInZero);
    EXPECT_FALSE(m_dialog.CountdownRunning());
}

// --- Keys that do nothing -------------------------------------------------------------------

TEST_F(Win32ConnectionLostDialogTest, EscapeDoesNothing) {
    ShowAndWaitForTheFocus();
    for (const ConnectionLostTarget& target : kConnectionLostEscapeTargets) {
        SCOPED_TRACE(target.name);
        PostKey(Part(target.part), WM_KEYDOWN, VK_ESCAPE);
        PumpPending(Dialog());
        EXPECT_TRUE(m_dialog.IsVisible());
        EXPECT_TRUE(m_dialog.CountdownRunning());
        EXPECT_EQ(m_dialog.SecondsLeft(), 2);
    }
}

// The cases are the Qt dialog's as well (ConnectionLostCases.h). Here the dialog's staying open is
// what shows: a key message comes back unhandled whether it was swallowed or passed on.
class Win32ConnectionLostKeyDown : public Win32ConnectionLostDialogTest,
                                   public testing::WithParamInterface<ConnectionLostKeyCase> {};

WPARAM VirtualKey(ConnectionLostKey key) {
    switch (key) {
    case ConnectionLostKey::F3:
        return VK_F3;
    case ConnectionLostKey::F4:
        return VK_F4;
    case ConnectionLostKey::F5:
        return VK_F5;
    case ConnectionLostKey::LetterA:
        return 'A';
    }
    return 0;
}

TEST_P(Win32ConnectionLostKeyDown, LeavesTheDialogOpenWhateverTheKeyAndItsModifiers) {
    ShowAndWaitForTheFocus();
    const ConnectionLostKeyCase& c = GetParam();
    // Alt makes a system key, unless Ctrl is held with it (AltGr).
    const UINT message = c.alt && !c.ctrl ? WM_SYSKEYDOWN : WM_KEYDOWN;
    for (HWND target : {Button1(), Dialog()}) {
        SCOPED_TRACE(target == Dialog() ? "the dialog itself" : "focused Reconectar");
        {
            const HeldModifiers held(c.shift, c.ctrl);
            PostKey(target, message, VirtualKey(c.key), c.alt ? kAltHeld : 0);
            PumpPending(Dialog());
        }
        EXPECT_TRUE(m_dialog.IsVisible());
        EXPECT_TRUE(m_dialog.CountdownRunning());
        EXPECT_EQ(m_dialog.SecondsLeft(), 2);
        EXPECT_EQ(m_application.terminations, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Keys, Win32ConnectionLostKeyDown,
                         testing::ValuesIn(kConnectionLostKeyCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A window that is not the dialog closes on the same Alt+F4: the key messages above are the
// ones that would close the dialog if it let them through.
TEST(Win32ConnectionLostAltF4, ClosesAWindowThatDoesNotSwallowIt) {
    HWND plain = ::CreateWindowExW(0, L"STATIC", L"plain", WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0,
                                   200, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(plain, nullptr);
    // STATIC windows' default handling of WM_CLOSE destroys them.
    PostKey(plain, WM_SYSKEYDOWN, VK_F4, kAltHeld);
    EXPECT_TRUE(PumpUntil(plain, [&] { return ::IsWindow(plain) == FALSE; }));
    if (::IsWindow(plain) != FALSE) {
        ::DestroyWindow(plain);
    }
}

// --- "Finalizar", in a child process --------------------------------------------------------

// The child runs one test of this program, named by the filter below; the variables tell it
// which scenario to play and where to leave its marks.
constexpr char kScenarioVariable[] = "AGENT_FINALIZAR_SCENARIO";
constexpr char kMarksVariable[] = "AGENT_FINALIZAR_MARKS";

HANDLE g_marks = INVALID_HANDLE_VALUE;

// One line in the marks file, written straight through so that it survives any way out.
void Mark(const char* line) {
    const std::string text = std::string(line) + '\n';
    DWORD written = 0;
    if (g_marks != INVALID_HANDLE_VALUE) {
        ::WriteFile(g_marks, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    }
}

class MarkingApplication : public ApplicationControl {
public:
    void Terminate() override {
        m_terminated = true;
        Mark("terminate");
    }
    bool Terminated() const override { return m_terminated; }

private:
    bool m_terminated = false;
};

struct MarkOnDestruction {
    MarkOnDestruction() = default;
    MarkOnDestruction(const MarkOnDestruction&) = delete;
    MarkOnDestruction& operator=(const MarkOnDestruction&) = delete;
    ~MarkOnDestruction() { Mark("destructor"); }
};

// Not a test of its own: the body of the child process that the Finalizar tests start.
TEST(Win32ConnectionLostChild, PlaysTheFinalizarScenario) {
    const char* scenario = std::getenv(kScenarioVariable);
    if (scenario == nullptr || *scenario == '\0') {
        GTEST_SKIP() << "runs only as the child process of Win32ConnectionLostFinalizar";
    }
    g_marks = ::CreateFileW(WideFromUtf8(std::getenv(kMarksVariable)).c_str(), FILE_APPEND_DATA,
                            FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(g_marks, INVALID_HANDLE_VALUE);
    // Each of these leaves a mark if the process ends in an orderly way or goes on running.
    std::atexit([] { Mark("atexit"); });
    const MarkOnDestruction destruction;

    MarkingApplication application;
    Win32ConnectionLostDialog dialog(application);
    HWND button1 = ::GetDlgItem(dialog.Window(), Win32ConnectionLostDialog::kButton1Id);
    HWND button2 = ::GetDlgItem(dialog.Window(), Win32ConnectionLostDialog::kButton2Id);
    dialog.Show();
    ASSERT_TRUE(PumpUntil(dialog.Window(), [&] { return ::GetFocus() == button1; }));

    if (std::string(scenario) == "click") {
        Mark("ready");
        ::PostMessageW(button2, BM_CLICK, 0, 0);
    } else if (std::string(scenario) == "enter") {
        PostKey(button1, WM_KEYDOWN, VK_TAB);
        ASSERT_TRUE(PumpUntil(dialog.Window(), [&] { return ::GetFocus() == button2; }));
        Mark("ready");
        PostKey(button2, WM_KEYDOWN, VK_RETURN);
    } else {
        FAIL() << "unknown scenario " << scenario;
    }
    PumpPending(dialog.Window());
    Mark("returned");
}

// The cases are the Qt dialog's as well (ConnectionLostCases.h).
class Win32ConnectionLostFinalizar : public testing::TestWithParam<ConnectionLostFinalizarCase> {};

TEST_P(Win32ConnectionLostFinalizar, RequestsTerminationThenEndsTheProcessAtOnceWithStatusZero) {
    const TemporaryDirectory folder;
    const std::wstring marksPath = (folder.path() / "marks.txt").wstring();

    wchar_t program[MAX_PATH] = {};
    ASSERT_GT(::GetModuleFileNameW(nullptr, program, MAX_PATH), 0U);
    // The child inherits the variables; this process is one test alone.
    ASSERT_TRUE(::SetEnvironmentVariableW(WideFromUtf8(kScenarioVariable).c_str(),
                                          WideFromUtf8(GetParam().scenario).c_str()));
    ASSERT_TRUE(::SetEnvironmentVariableW(WideFromUtf8(kMarksVariable).c_str(), marksPath.c_str()));
    std::wstring commandLine =
        L"\"" + std::wstring(program) + L"\" --gtest_filter=Win32ConnectionLostChild.*";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    const BOOL started = ::CreateProcessW(program, commandLine.data(), nullptr, nullptr, FALSE, 0,
                                          nullptr, nullptr, &startup, &child);
    ::SetEnvironmentVariableW(WideFromUtf8(kScenarioVariable).c_str(), nullptr);
    ::SetEnvironmentVariableW(WideFromUtf8(kMarksVariable).c_str(), nullptr);
    ASSERT_TRUE(started) << WindowsErrorText(::GetLastError());
    ::CloseHandle(child.hThread);
    const DWORD waited = ::WaitForSingleObject(child.hProcess, kPatienceMs);
    if (waited != WAIT_OBJECT_0) {
        ::TerminateProcess(child.hProcess, 99);
        ::WaitForSingleObject(child.hProcess, kPatienceMs);
    }
    DWORD exitCode = 99;
    ::GetExitCodeProcess(child.hProcess, &exitCode);
    ::CloseHandle(child.hProcess);
    ASSERT_EQ(waited, WAIT_OBJECT_0) << "the child did not end";

    std::ifstream in(folder.path() / "marks.txt", std::ios::binary);
    const std::string marks{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Termination requested, then nothing: no return from the handler, no destructor and no exit
    // handler.
    EXPECT_EQ(marks, "ready\nterminate\n");
    EXPECT_EQ(exitCode, 0U);
}

INSTANTIATE_TEST_SUITE_P(Ways, Win32ConnectionLostFinalizar,
                         testing::ValuesIn(kConnectionLostFinalizarCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
