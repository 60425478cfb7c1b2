/*
 * Tests the Win32 notices: small topmost windows that Win32NoticeManager objects show, all placed
 * by one shared Win32NoticeColumn that stacks them upwards from the bottom-left corner of the work
 * area. A manager takes a NoticeStyle that sets its display time and its look, shows at most three
 * notices at once and queues the rest, letting one in whenever a shown notice closes by its timer
 * or its close button. The tests read each notice back through plain Win32 calls (child labels by
 * control id, their fonts, the colour answered to WM_CTLCOLORSTATIC, window frames), and pump
 * messages with PumpUntil so that timers and closes can run. Several tests send real mouse and
 * keyboard input, so they need an interactive desktop that this thread can use.
 */
#include "Win32PumpUntil.h"
#include "Win32TestDpi.h"
#include "os/windows/Wide.h"
#include "shells/win32/NoticeColumn.h"
#include "shells/win32/NoticeManager.h"
#include "shells/win32/WindowParts.h"

#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
// A display time short enough that the tests waiting for a notice to close by itself end quickly,
// instead of waiting the styles' 2000 or 4000 ms.
constexpr int kShortDisplayMs = 300;

// The buffer holds the length plus the terminating zero; it is then cut to the count that
// GetWindowTextW actually copied.
std::wstring TextOf(HWND window) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

// A notice's caption, text and close button are child controls, found by the ids that
// Win32NoticeWindow exports.
HWND Part(HWND notice, int id) {
    return GetDlgItem(notice, id);
}

std::wstring CaptionOf(HWND notice) {
    return TextOf(Part(notice, Win32NoticeWindow::kCaptionId));
}

// Reads back the LOGFONTW of the HFONT that the label reports through WM_GETFONT, so the face,
// height and weight can be compared.
LOGFONTW FontOf(HWND label) {
    LOGFONTW font{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0)), sizeof font, &font);
    return font;
}

// The colour the notice gives a label's text, asked the way the label asks when it paints.
COLORREF TextColourOf(HWND notice, HWND label) {
    // A memory DC is enough here: the notice's handler sets its colour on whatever DC it gets, and
    // the test reads that colour back before deleting the DC.
    HDC dc = CreateCompatibleDC(nullptr);
    SendMessageW(notice, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                 reinterpret_cast<LPARAM>(label));
    const COLORREF colour = GetTextColor(dc);
    DeleteDC(dc);
    return colour;
}

RECT FrameOf(HWND window) {
    RECT frame{};
    GetWindowRect(window, &frame);
    return frame;
}

// The primary monitor's desktop minus the taskbar; notices are expected to sit inside it, against
// its left and bottom edges.
RECT WorkArea() {
    RECT area{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    return area;
}

// The visible notices of this thread, whichever manager shows them.
std::size_t VisibleNotices() {
    // Counting by class name rather than through one manager's Shown() also catches notices left
    // behind by other managers; the callback returns TRUE so the enumeration never stops early.
    std::size_t count = 0;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM result) -> BOOL {
            wchar_t className[32] = {};
            GetClassNameW(window, className, 32);
            if (std::wstring(className) == L"AgentNoticeWindow" && IsWindowVisible(window)) {
                ++*reinterpret_cast<std::size_t*>(result);
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&count));
    return count;
}

// A real click of the left button at the middle of a window, through the input queue.
void ClickOn(HWND window) {
    // Moves the real cursor, so the click is hit-tested like a user's and reaches whichever window
    // is on top at that point; notices are topmost, so their button gets it.
    const RECT frame = FrameOf(window);
    SetCursorPos((frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2);
    INPUT clicks[2] = {};
    clicks[0].type = clicks[1].type = INPUT_MOUSE;
    clicks[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    clicks[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(2, clicks, sizeof(INPUT));
}

// For the letters A to Z the virtual-key code equals the uppercase ASCII code, hence toupper; each
// letter is sent as a key-down and a key-up, and lands in whichever window has the keyboard focus.
void TypeLetters(const std::string& letters) {
    std::vector<INPUT> keys;
    for (char letter : letters) {
        INPUT key{};
        key.type = INPUT_KEYBOARD;
        key.ki.wVk = static_cast<WORD>(std::toupper(static_cast<unsigned char>(letter)));
        keys.push_back(key);
        key.ki.dwFlags = KEYEVENTF_KEYUP;
        keys.push_back(key);
    }
    SendInput(static_cast<UINT>(keys.size()), keys.data(), sizeof(INPUT));
}

// One column for every manager in a test, so notices of the success and failure managers stack
// together in the order they were shown.
class Win32NoticeTest : public testing::Test {
protected:
    Win32NoticeColumn column;
};

TEST_F(Win32NoticeTest, StylesCarryTheDisplayTimesAndTheLook) {
    Win32NoticeManager success(NoticeStyle::Success(), column);
    Win32NoticeManager failure(NoticeStyle::Failure(), column);
    EXPECT_EQ(success.DisplayTime(), 2000);
    EXPECT_EQ(failure.DisplayTime(), 4000);
    EXPECT_EQ(Win32NoticeManager::MaxCount(), 3);

    // An empty text argument means the notice has a caption only.
    success.Show("Registro impresso com sucesso", "");
    failure.Show("Erro ao limpar fila de impressão", "Lost connection");
    const HWND ok = success.Shown().at(0);
    const HWND bad = failure.Shown().at(0);

    EXPECT_EQ(CaptionOf(ok), L"Registro impresso com sucesso");
    EXPECT_EQ(CaptionOf(bad), L"Erro ao limpar fila de impress\u00e3o");
    EXPECT_EQ(TextOf(Part(bad, Win32NoticeWindow::kTextId)), L"Lost connection");
    EXPECT_FALSE(IsWindowVisible(Part(ok, Win32NoticeWindow::kTextId)))
        << "an empty text takes no room";
    EXPECT_TRUE(IsWindowVisible(Part(bad, Win32NoticeWindow::kTextId)));

    const LOGFONTW okCaption = FontOf(Part(ok, Win32NoticeWindow::kCaptionId));
    const LOGFONTW badCaption = FontOf(Part(bad, Win32NoticeWindow::kCaptionId));
    const LOGFONTW text = FontOf(Part(bad, Win32NoticeWindow::kTextId));
    EXPECT_EQ(std::wstring(okCaption.lfFaceName), L"Yu Gothic UI Semibold");
    // A negative lfHeight is a character height in pixels, scaled from the 100 % value by
    // AtTestDpi.
    EXPECT_EQ(okCaption.lfHeight, -AtTestDpi(17)) << "a 17-pixel character height at 100 %";
    EXPECT_EQ(okCaption.lfWeight, FW_BOLD);
    EXPECT_EQ(badCaption.lfWeight, FW_NORMAL);
    EXPECT_EQ(std::wstring(text.lfFaceName), L"Tw Cen MT");
    EXPECT_EQ(text.lfHeight, -AtTestDpi(16));

    // The caption's colour tells the styles apart, white for success and a light red for failure,
    // while the text label's colour is the same in both.
    EXPECT_EQ(TextColourOf(ok, Part(ok, Win32NoticeWindow::kCaptionId)), RGB(255, 255, 255));
    EXPECT_EQ(TextColourOf(bad, Part(bad, Win32NoticeWindow::kCaptionId)), RGB(255, 85, 85));
    EXPECT_EQ(TextColourOf(bad, Part(bad, Win32NoticeWindow::kTextId)),
              TextColourOf(ok, Part(ok, Win32NoticeWindow::kTextId)))
        << "both kinds write their text alike";

    // Fitted to the content: a one-line notice is no taller than the minimum.
    EXPECT_EQ(FrameOf(ok).bottom - FrameOf(ok).top, AtTestDpi(50));
    EXPECT_GT(FrameOf(bad).bottom - FrameOf(bad).top, AtTestDpi(50))
        << "the text is below the caption";
    for (const HWND notice : {ok, bad}) {
        EXPECT_EQ(WindowDpi(notice), TestDpi()) << "drawn at the screen's scale";
        // 220 pixels at 100 % is the least width, whatever the content.
        EXPECT_GE(FrameOf(notice).right - FrameOf(notice).left, AtTestDpi(220));
        const LONG extended = GetWindowLongW(notice, GWL_EXSTYLE);
        EXPECT_TRUE(extended & WS_EX_TOPMOST);
        EXPECT_TRUE(extended & WS_EX_NOACTIVATE);
        EXPECT_TRUE(extended & WS_EX_TOOLWINDOW) << "kept off the taskbar";
        EXPECT_EQ(GetWindowLongW(notice, GWL_STYLE) & WS_CAPTION, 0) << "a flat panel";
        EXPECT_TRUE(IsWindowVisible(notice));
        EXPECT_TRUE(IsWindowVisible(Part(notice, Win32NoticeWindow::kCloseButtonId)));
        for (const int id : {Win32NoticeWindow::kCaptionId, Win32NoticeWindow::kTextId}) {
            const LONG style = GetWindowLongW(Part(notice, id), GWL_STYLE);
            // Both labels centre their text.
            EXPECT_EQ(style & SS_TYPEMASK, SS_CENTER);
        }
    }
}

// The labels show a text as the Qt ones do: a line break is LF or CR LF, a lone CR a blank,
// and an ampersand is itself, not the mark of a mnemonic.
TEST_F(Win32NoticeTest, LabelsShowLineBreaksAndAmpersandsAsTheyAre) {
    // lines is the height the text label must take, counted in lines of the one-line label
    // measured below.
    struct Case {
        const char* text;
        const wchar_t* shown;
        int lines;
    };
    const Case cases[] = {
        {"Perda & falha", L"Perda & falha", 1},
        {"Linha 1\nLinha 2", L"Linha 1\nLinha 2", 2},
        {"Linha 1\r\n\r\nLinha 3", L"Linha 1\r\n\r\nLinha 3", 3},
        {"Antes\rDepois", L"Antes Depois", 1},
    };
    Win32NoticeManager manager(NoticeStyle::Failure(), column);
    manager.Show("Um", "Linha");
    const HWND oneLine = manager.Shown().at(0);
    // The height of the one-line text "Linha" is the unit that each case's label height is
    // measured in.
    const int oneLineHeight = FrameOf(Part(oneLine, Win32NoticeWindow::kTextId)).bottom -
                              FrameOf(Part(oneLine, Win32NoticeWindow::kTextId)).top;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // NoticeLabelText is checked both on its own and as the text of a real label, so the
        // conversion and the label that shows it agree.
        EXPECT_EQ(NoticeLabelText(c.text), c.shown);

        Win32NoticeManager shown(NoticeStyle::Failure(), column);
        shown.Show("Erro", c.text);
        const HWND label = Part(shown.Shown().at(0), Win32NoticeWindow::kTextId);
        EXPECT_EQ(TextOf(label), c.shown);
        // SS_NOPREFIX keeps "&" as a literal character instead of underlining the next letter.
        EXPECT_TRUE(GetWindowLongW(label, GWL_STYLE) & SS_NOPREFIX);
        EXPECT_EQ(FrameOf(label).bottom - FrameOf(label).top, c.lines * oneLineHeight);
    }
}

// A failure that lasts repeats its notice every second while notices drain at three per four
// seconds: error notices that say what one already waiting says are not queued again. Every
// success notice stands for a printed job and counts.
TEST_F(Win32NoticeTest, RepeatedErrorNoticesWaitOnceWhileSuccessNoticesAllWait) {
    // queuedAfterSixty traces 60 shows that alternate two texts: the first three are shown at
    // once; for errors, show 4 ("Access denied") and show 5 ("Lost connection") are queued and the
    // other 55 repeat a waiting notice, leaving 2; for successes all 57 that were not shown wait.
    struct Case {
        const char* name;
        NoticeStyle style;
        std::size_t queuedAfterSixty;
    };
    const Case cases[] = {
        {"errors", NoticeStyle::Failure(), 2},
        {"successes", NoticeStyle::Success(), 57},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Win32NoticeManager manager(c.style, column);
        for (int second = 0; second < 60; ++second) {
            manager.Show("Erro ao imprimir registro",
                         second % 2 == 0 ? "Lost connection" : "Access denied");
        }
        EXPECT_EQ(manager.Shown().size(), 3U);
        EXPECT_EQ(manager.Queued(), c.queuedAfterSixty);
    }
    // A notice that differs in its caption or its text is a notice of its own.
    Win32NoticeManager errors(NoticeStyle::Failure(), column);
    // Trace: the first three (A,1) are shown, the fourth waits (1), (A,2) and (B,1) differ and
    // wait (2, 3), and the last (A,1) repeats a waiting one, so 3 remain queued.
    for (const auto& [caption, text] : std::vector<std::pair<std::string, std::string>>{
             {"A", "1"}, {"A", "1"}, {"A", "1"}, {"A", "1"}, {"A", "2"}, {"B", "1"}, {"A", "1"}}) {
        errors.Show(caption, text);
    }
    EXPECT_EQ(errors.Queued(), 3U);
}

TEST_F(Win32NoticeTest, NeverShowsMoreThanThreeAndShowsEveryNoticeInTurn) {
    Win32NoticeManager manager(NoticeStyle::Success(), column);
    manager.SetDisplayTime(kShortDisplayMs);
    for (int i = 1; i <= 5; ++i) {
        manager.Show("Aviso " + std::to_string(i), "");
    }
    EXPECT_EQ(manager.Shown().size(), 3U);
    EXPECT_EQ(manager.Queued(), 2U);

    std::vector<std::wstring> shownCaptions;
    std::vector<HWND> seen;
    std::size_t mostAtOnce = 0;
    // Notes each notice's caption the first time its window appears, so the list is the order
    // notices came in, and keeps the most that were visible at once; pumping ends when nothing is
    // left shown.
    const auto note = [&] {
        for (const HWND notice : manager.Shown()) {
            if (std::find(seen.begin(), seen.end(), notice) == seen.end()) {
                seen.push_back(notice);
                shownCaptions.push_back(CaptionOf(notice));
            }
        }
        mostAtOnce = std::max(mostAtOnce, VisibleNotices());
        return manager.Shown().empty();
    };
    ASSERT_TRUE(PumpUntil(note));
    EXPECT_EQ(shownCaptions, (std::vector<std::wstring>{L"Aviso 1", L"Aviso 2", L"Aviso 3",
                                                        L"Aviso 4", L"Aviso 5"}));
    EXPECT_EQ(mostAtOnce, 3U);
    EXPECT_EQ(manager.Queued(), 0U);
    EXPECT_EQ(VisibleNotices(), 0U);
}

TEST_F(Win32NoticeTest, ClosesByItselfAfterItsDisplayTime) {
    // Run for both styles, since their display times differ and a shortened time must hold for
    // each.
    for (const NoticeStyle& style : {NoticeStyle::Success(), NoticeStyle::Failure()}) {
        Win32NoticeManager manager(style, column);
        manager.SetDisplayTime(kShortDisplayMs);
        const auto shownAt = Clock::now();
        manager.Show("Aviso", "texto");
        const HWND notice = manager.Shown().at(0);
        ASSERT_TRUE(IsWindowVisible(notice));

        ASSERT_TRUE(PumpUntil([&] { return !IsWindow(notice); }));
        // Checks that the notice did not close before its time; the upper bound is left to
        // PumpUntil's own wait.
        EXPECT_GE(Clock::now() - shownAt, std::chrono::milliseconds(kShortDisplayMs))
            << "closed before its display time";
        EXPECT_TRUE(manager.Shown().empty());
    }
}

TEST_F(Win32NoticeTest, CloseButtonClosesEarlyAndLetsAQueuedNoticeIn) {
    Win32NoticeManager manager(NoticeStyle::Failure(), column);
    // Four failures: three are shown and "Erro 4" waits, so closing one must let it in as the
    // newest shown notice.
    for (int i = 1; i <= 4; ++i) {
        manager.Show("Erro " + std::to_string(i), "");
    }
    const HWND first = manager.Shown().at(0);
    ASSERT_EQ(manager.Queued(), 1U);

    ClickOn(Part(first, Win32NoticeWindow::kCloseButtonId));

    ASSERT_TRUE(PumpUntil([&] { return !IsWindow(first); }));
    ASSERT_EQ(manager.Shown().size(), 3U);
    EXPECT_EQ(CaptionOf(manager.Shown().back()), L"Erro 4");
    EXPECT_EQ(manager.Queued(), 0U);
}

// An error's message can carry a printer's name from the database: its control characters reach
// neither a notice shown at once nor one that waited, and its line breaks stay.
TEST_F(Win32NoticeTest, ShowsNoControlCharacters) {
    Win32NoticeManager manager(NoticeStyle::Failure(), column);
    // Four shows leave one queued, so the same cleaning is checked on a notice shown at once and
    // on one that waited; the expected strings show each control character becoming a single blank
    // while the "\n" stays.
    for (int i = 1; i <= 4; ++i) {
        manager.Show("Erro\x1B[2J " + std::to_string(i),
                     "Impressora \"A\xC2\x9B\x07\"\nnão instalada\xE2\x80\xA8");
    }
    const std::wstring text = L"Impressora \"A  \"\nn\u00e3o instalada ";
    const HWND first = manager.Shown().at(0);
    EXPECT_EQ(CaptionOf(first), L"Erro [2J 1");
    EXPECT_EQ(TextOf(Part(first, Win32NoticeWindow::kTextId)), text);
    ASSERT_EQ(manager.Queued(), 1U);

    ClickOn(Part(first, Win32NoticeWindow::kCloseButtonId));
    ASSERT_TRUE(PumpUntil([&] { return !IsWindow(first); }));
    ASSERT_EQ(manager.Shown().size(), 3U);
    const HWND last = manager.Shown().back();
    EXPECT_EQ(CaptionOf(last), L"Erro [2J 4");
    EXPECT_EQ(TextOf(Part(last, Win32NoticeWindow::kTextId)), text);
}

TEST_F(Win32NoticeTest, StacksUpwardsFromTheBottomLeftOfTheWorkArea) {
    Win32NoticeManager success(NoticeStyle::Success(), column);
    Win32NoticeManager failure(NoticeStyle::Failure(), column);
    success.Show("Registro impresso com sucesso", "");
    failure.Show("Erro ao imprimir registro", "Texto do erro");
    success.Show("Registro impresso com sucesso", "");
    const RECT area = WorkArea();

    // Shown order across the two managers sets the stacking: the first shown is lowest, with its
    // bottom on the work area's bottom edge, and each later one sits wholly above the one before.
    const std::vector<HWND> inOrder = {success.Shown()[0], failure.Shown()[0], success.Shown()[1]};
    EXPECT_EQ(FrameOf(inOrder[0]).bottom, area.bottom);
    for (std::size_t i = 0; i < inOrder.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(FrameOf(inOrder[i]).left, area.left);
        if (i > 0) {
            EXPECT_LT(FrameOf(inOrder[i]).bottom, FrameOf(inOrder[i - 1]).top);
        }
    }

    // When the lowest one closes, the others move down, in the same order.
    const HWND lowest = inOrder[0];
    const HWND closeButton = Part(lowest, Win32NoticeWindow::kCloseButtonId);
    // Sends the close button's click notification straight to the notice, without moving the
    // cursor, to test the closing and restacking alone.
    SendMessageW(lowest, WM_COMMAND, MAKEWPARAM(Win32NoticeWindow::kCloseButtonId, STN_CLICKED),
                 reinterpret_cast<LPARAM>(closeButton));
    ASSERT_TRUE(PumpUntil([&] { return !IsWindow(lowest); }));
    EXPECT_EQ(FrameOf(inOrder[1]).bottom, area.bottom);
    EXPECT_LT(FrameOf(inOrder[2]).bottom, FrameOf(inOrder[1]).top);
    EXPECT_EQ(FrameOf(inOrder[2]).left, area.left);
}

// Moved to a monitor of another scale (or the scale changed), a notice makes its fonts and its
// size anew and the column stacks it again: the lowest notice grows upwards from the corner and the
// one above it moves up out of its way.
TEST_F(Win32NoticeTest, FollowsAScaleChangeAndStaysStacked) {
    Win32NoticeManager success(NoticeStyle::Success(), column);
    Win32NoticeManager failure(NoticeStyle::Failure(), column);
    // The failure notice is shown first, so it is the lower one, touching the corner.
    failure.Show("Erro ao imprimir registro", "Texto do erro");
    success.Show("Registro impresso com sucesso", "");
    const HWND lower = failure.Shown().at(0);
    const HWND upper = success.Shown().at(0);
    const RECT area = WorkArea();
    const RECT before = FrameOf(lower);

    const UINT doubled = TestDpi() * 2;
    // The suggested rectangle is far too small; the checks below expect the notice's own size at
    // the new scale and the column's position, not that rectangle.
    ChangeDpi(lower, doubled, RECT{0, 0, 10, 10});

    EXPECT_EQ(FontPixelsOf(Part(lower, Win32NoticeWindow::kCaptionId)), AtDpi(17, doubled));
    EXPECT_EQ(FontPixelsOf(Part(lower, Win32NoticeWindow::kTextId)), AtDpi(16, doubled));
    const RECT after = FrameOf(lower);
    EXPECT_GT(after.bottom - after.top, before.bottom - before.top);
    EXPECT_GE(after.right - after.left, AtDpi(220, doubled));
    EXPECT_EQ(after.left, area.left);
    EXPECT_EQ(after.bottom, area.bottom);
    EXPECT_LT(FrameOf(upper).bottom, after.top) << "the notice above moved out of the way";
    // The caption and the text still fit inside it, one below the other.
    RECT caption = FrameOf(Part(lower, Win32NoticeWindow::kCaptionId));
    RECT text = FrameOf(Part(lower, Win32NoticeWindow::kTextId));
    EXPECT_LE(caption.bottom, text.top);
    EXPECT_LE(text.bottom, after.bottom);
    EXPECT_GE(caption.top, after.top);
}

// Typing goes on into the window that has the focus while a notice comes up and after its close
// button is clicked.
TEST_F(Win32NoticeTest, NeverTakesTheFocus) {
    // A visible edit control in its own top-level window gets the foreground and the focus, and is
    // the target of the typed keys.
    const UniqueWindow edit(CreateWindowExW(0, L"EDIT", L"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 300,
                                            100, 300, 120, nullptr, nullptr,
                                            GetModuleHandleW(nullptr), nullptr));
    ASSERT_NE(edit.get(), nullptr);
    SetForegroundWindow(edit.get());
    SetFocus(edit.get());
    // Setting the foreground can take effect only after messages are pumped, so the test waits for
    // it before any notice appears.
    ASSERT_TRUE(
        PumpUntil([&] { return GetForegroundWindow() == edit.get() && GetFocus() == edit.get(); }));

    Win32NoticeManager manager(NoticeStyle::Success(), column);
    manager.Show("Registro impresso com sucesso", "");
    const HWND notice = manager.Shown().at(0);
    ASSERT_TRUE(IsWindowVisible(notice));
    // The letters reach the edit only if showing the notice did not move the focus to it.
    TypeLetters("abc");
    ASSERT_TRUE(PumpUntil([&] { return TextOf(edit.get()) == L"abc"; }))
        << "the typed letters went elsewhere";
    EXPECT_EQ(GetForegroundWindow(), edit.get());
    EXPECT_EQ(GetActiveWindow(), edit.get());
    EXPECT_EQ(GetFocus(), edit.get());
    EXPECT_TRUE(IsWindowVisible(notice));

    ClickOn(Part(notice, Win32NoticeWindow::kCloseButtonId));
    ASSERT_TRUE(PumpUntil([&] { return !IsWindow(notice); }));
    // Clicking the close button must not take the focus either, so one more letter still reaches
    // the edit.
    TypeLetters("d");
    ASSERT_TRUE(PumpUntil([&] { return TextOf(edit.get()) == L"abcd"; }));
    EXPECT_EQ(GetForegroundWindow(), edit.get());
    EXPECT_EQ(GetFocus(), edit.get());
}

} // namespace
