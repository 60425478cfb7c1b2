/*
 * Tests of the Win32 CNPJ dialog, driven through real window messages. ModalShowing runs one modal
 * showing on a thread of its own and finds the dialog among that thread's windows by its title, so
 * the test holds the dialog's, the entry's and the "Entrar" button's handles. A message that is
 * sent returns only after the dialog's thread has handled it, so its effect can be checked at
 * once. A posted message goes through the dialog's loop, so the test polls for its effect or
 * settles first. The tests cover how a showing ends, the masked entry under keys, pastes and texts
 * set from outside, the entry kept between showings, tab order and focus, the boxes the dialog
 * owns, and the layout at the test's scale and at a doubled one.
 */
#include "Win32TestDpi.h"
#include "common/MessageTexts.h"
#include "os/windows/Wide.h"
#include "shells/win32/CnpjDialog.h"
#include "shells/win32/Win32MessageBoxes.h"
#include "shells/win32/WindowParts.h"
#include "support/CnpjDialogCases.h"
#include "support/CnpjMaskCases.h"
#include "support/Patience.h"
#include "support/PollUntil.h"
#include "support/RecordingMessageBoxes.h"

#include <atomic>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <thread>
#include <vector>
#include <windows.h>

namespace {

// Reads at most 255 wide characters plus the terminator, which is enough for the dialog's title
// and the masked entry. A longer text would come back cut.
std::string WindowText(HWND window) {
    wchar_t buffer[256] = {};
    ::GetWindowTextW(window, buffer, static_cast<int>(std::size(buffer)));
    return Utf8FromWide(buffer);
}

// One modal showing of the dialog, on a thread of its own, as the operator's side sees it; the
// test drives it with window messages. A showing still open at the end is closed by its close box.
class ModalShowing {
public:
    // The thread stores its id before ShowModal, because FindDialog enumerates that thread's
    // windows. The constructor polls until the dialog is visible. If it never appears, the three
    // handles stay null, and each test asserts on Dialog() before using them. m_ended turns true
    // only after ShowModal has returned.
    explicit ModalShowing(CnpjPrompt& prompt)
        : m_thread([this, &prompt] {
              m_threadId = ::GetCurrentThreadId();
              prompt.ShowModal();
              m_ended = true;
          }) {
        const bool shown = PollUntil([this] { return FindDialog() != nullptr; });
        if (shown) {
            m_dialog = FindDialog();
            m_edit = ::GetDlgItem(m_dialog, Win32CnpjDialog::kEdtCnpjId);
            m_entrar = ::GetDlgItem(m_dialog, Win32CnpjDialog::kConnectBtnId);
        }
    }
    ModalShowing(const ModalShowing&) = delete;
    ModalShowing& operator=(const ModalShowing&) = delete;
    // A showing still open is closed, so that ShowModal returns and the join below can finish.
    ~ModalShowing() {
        if (!m_ended && m_dialog != nullptr) {
            ::PostMessageW(m_dialog, WM_CLOSE, 0, 0);
        }
        m_thread.join();
    }

    HWND Dialog() const { return m_dialog; }
    HWND Edit() const { return m_edit; }
    HWND Entrar() const { return m_entrar; }
    bool Ended() const { return m_ended; }
    // Returns false when PollUntil stops waiting before the thread has ended.
    bool WaitUntilEnded() const {
        return PollUntil([this] { return m_ended.load(); });
    }

    // The control that has the keyboard focus in the dialog's thread.
    HWND Focus() const {
        // GetGUIThreadInfo needs cbSize filled in. On failure the result is null, not a stale
        // handle.
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        return ::GetGUIThreadInfo(m_threadId, &info) != FALSE ? info.hwndFocus : nullptr;
    }

    // Typed characters, straight to the entry, each handled before the next.
    void Type(const std::string& keys) const {
        // Each SendMessageW returns only after the dialog's thread has handled that WM_CHAR, so
        // the entry is final when Type returns. The cast to unsigned char keeps bytes above 127
        // from becoming huge WPARAMs. An lParam of 1 is a repeat count of one, and "\b" or "\x16"
        // arrive as the characters Backspace and Ctrl+V make.
        for (const char key : keys) {
            ::SendMessageW(m_edit, WM_CHAR, static_cast<unsigned char>(key), 1);
        }
    }
    // Equal start and end put the caret at that position with nothing selected.
    void CaretAt(std::size_t position) const {
        ::SendMessageW(m_edit, EM_SETSEL, position, position);
    }
    std::string EntryShown() const { return WindowText(m_edit); }

    // A key press through the dialog's message loop (and so its dialog manager), as the keyboard
    // delivers it to the window with the focus; flags add to the key's data (kExtendedKey).
    static void PostKey(HWND target, WPARAM key, LPARAM flags = 0) {
        ::PostMessageW(target, WM_KEYDOWN, key, flags | 1);
        ::PostMessageW(target, WM_KEYUP, key, flags | static_cast<LPARAM>(0xC0000001));
    }
    // Set in a key's data for the keys of the keypad's and editing block's own (keypad Enter).
    static constexpr LPARAM kExtendedKey = 1 << 24;

    // Returns once the dialog's thread has handled every message posted before: a caret move
    // posted after them has then been made.
    bool Settle() const {
        // Posted messages are handled in the order they were posted, so once this posted caret
        // move shows, everything posted before it has been handled too. The caret is left at the
        // target.
        DWORD from = 0;
        ::SendMessageW(m_edit, EM_GETSEL, reinterpret_cast<WPARAM>(&from), 0);
        // The target always differs from the current start, so the poll cannot succeed before the
        // posted move is made. For example, a caret at 0 aims for 1, and a caret at 18 aims for 0.
        const DWORD target = from == 0 ? 1 : 0;
        ::PostMessageW(m_edit, EM_SETSEL, target, target);
        return PollUntil([&] {
            DWORD now = 0;
            ::SendMessageW(m_edit, EM_GETSEL, reinterpret_cast<WPARAM>(&now), 0);
            return now == target;
        });
    }

private:
    // Returns null until the thread has stored its id. The callback stops the enumeration at the
    // first visible window with the dialog's title and writes its handle through the LPARAM.
    HWND FindDialog() const {
        HWND found = nullptr;
        if (m_threadId == 0) {
            return nullptr;
        }
        ::EnumThreadWindows(
            m_threadId,
            [](HWND window, LPARAM result) -> BOOL {
                if (::IsWindowVisible(window) && WindowText(window) == "Informe o CNPJ") {
                    *reinterpret_cast<HWND*>(result) = window;
                    return FALSE;
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&found));
        return found;
    }

    // Atomic because the dialog's thread writes these and the test's thread reads them.
    std::atomic<DWORD> m_threadId{0};
    std::atomic<bool> m_ended{false};
    // Set only by the constructor, on the test's thread, and only read after it.
    HWND m_dialog = nullptr;
    HWND m_edit = nullptr;
    HWND m_entrar = nullptr;
    // Declared last because members are initialised in declaration order: the atomics and handles
    // exist before the thread starts and writes to them.
    std::thread m_thread;
};

// --- Ending the showing ---------------------------------------------------------------------

// The cases are the Qt dialog's as well (CnpjDialogCases.h).
class Win32CnpjDialogFinish : public testing::TestWithParam<CnpjDialogFinishCase> {};

// The test types the case's keys, ends the showing one of five ways, then either waits for it to
// end or checks that it stays open with exactly the messages expected. Once the inner scope has
// closed any showing still open, the dialog's EntryText still holds what the entry showed. No case
// shows an error.
TEST_P(Win32CnpjDialogFinish, EndsTheShowingOnlyWithACompleteCnpjOrTheCloseBox) {
    const CnpjDialogFinishCase& c = GetParam();
    RecordingMessageBoxes messages;
    Win32CnpjDialog dialog(messages);
    {
        const ModalShowing showing(dialog);
        ASSERT_NE(showing.Dialog(), nullptr) << "the dialog was not shown";
        // Asserted at once, because Type sends each character and the text is final when it
        // returns.
        showing.Type(c.typed);
        ASSERT_EQ(showing.EntryShown(), c.entryAfter);

        switch (c.finish) {
        case CnpjDialogFinish::ClickEntrar:
            ::PostMessageW(showing.Entrar(), BM_CLICK, 0, 0);
            break;
        case CnpjDialogFinish::ReturnKey:
            ModalShowing::PostKey(showing.Edit(), VK_RETURN);
            break;
        case CnpjDialogFinish::KeypadEnterKey:
            ModalShowing::PostKey(showing.Edit(), VK_RETURN, ModalShowing::kExtendedKey);
            break;
        case CnpjDialogFinish::EscapeKey:
            ModalShowing::PostKey(showing.Edit(), VK_ESCAPE);
            break;
        case CnpjDialogFinish::CloseBox:
            ::PostMessageW(showing.Dialog(), WM_SYSCOMMAND, SC_CLOSE, 0);
            break;
        }

        if (c.closes) {
            EXPECT_TRUE(showing.WaitUntilEnded());
        } else {
            // Told once (a key that does nothing tells nothing), and the dialog stays open with
            // the entry as it was.
            if (c.told != nullptr) {
                // Waits until the dialog's thread has recorded the message before settling, so the
                // count compared next is not read too early.
                EXPECT_TRUE(PollUntil([&] { return !messages.Messages().empty(); }));
            }
            ASSERT_TRUE(showing.Settle());
            EXPECT_EQ(messages.Messages(), CnpjDialogTold(c));
            EXPECT_FALSE(showing.Ended());
            EXPECT_TRUE(::IsWindowVisible(showing.Dialog()));
            EXPECT_EQ(showing.EntryShown(), c.entryAfter);
        }
    }
    // A case that closes the dialog must have told nothing on the way.
    if (c.closes) {
        EXPECT_TRUE(messages.Messages().empty());
    }
    EXPECT_EQ(dialog.EntryText(), c.entryAfter);
    EXPECT_TRUE(messages.Errors().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, Win32CnpjDialogFinish, testing::ValuesIn(kCnpjDialogFinishCases),
                         [](const auto& info) { return std::string(info.param.name); });

// With a complete CNPJ typed, Escape is posted to the entry, to "Entrar" and to the dialog in
// turn. None of them ends the showing, changes the entry or tells anything.
TEST(Win32CnpjDialog, EscapeDoesNothingWhereverItIsPressed) {
    RecordingMessageBoxes messages;
    Win32CnpjDialog dialog(messages);
    const ModalShowing showing(dialog);
    ASSERT_NE(showing.Dialog(), nullptr);
    showing.Type("12345678000190");

    struct Target {
        const char* name;
        HWND window;
    };
    for (const Target& target :
         {Target{"the entry", showing.Edit()}, Target{"Entrar", showing.Entrar()},
          Target{"the dialog itself", showing.Dialog()}}) {
        SCOPED_TRACE(target.name);
        ModalShowing::PostKey(target.window, VK_ESCAPE);
        ASSERT_TRUE(showing.Settle());
        EXPECT_FALSE(showing.Ended());
        EXPECT_TRUE(::IsWindowVisible(showing.Dialog()));
        EXPECT_EQ(showing.EntryShown(), "12.345.678/0001-90");
    }
    EXPECT_TRUE(messages.Messages().empty());
}

// Only "123" is typed, so the two clicks posted back to back each tell the operator once. The next
// 11 digits go on from the caret and make 3 + 11 = 14 digits. The third click then ends the
// showing without a third message.
TEST(Win32CnpjDialog, RepeatedWrongAttemptsEachTellTheOperatorThenACompleteOneIsAccepted) {
    RecordingMessageBoxes messages;
    Win32CnpjDialog dialog(messages);
    {
        const ModalShowing showing(dialog);
        ASSERT_NE(showing.Dialog(), nullptr);
        showing.Type("123");
        ::PostMessageW(showing.Entrar(), BM_CLICK, 0, 0);
        ::PostMessageW(showing.Entrar(), BM_CLICK, 0, 0);
        EXPECT_TRUE(PollUntil([&] { return messages.Messages().size() == 2; }));
        EXPECT_FALSE(showing.Ended());

        showing.Type("45678000190");
        ::PostMessageW(showing.Entrar(), BM_CLICK, 0, 0);
        EXPECT_TRUE(showing.WaitUntilEnded());
    }
    EXPECT_EQ(messages.Messages().size(), 2U);
    EXPECT_EQ(dialog.EntryText(), "12.345.678/0001-90");
}

// --- The masked entry ------------------------------------------------------------------------

// The cases are the Qt dialog's as well (CnpjDialogCases.h).
class Win32CnpjDialogTyping : public testing::TestWithParam<CnpjDialogTypingCase> {};

// The caret is put at 0 first, so each case's keys start at the mask's first place, wherever the
// dialog put the caret.
TEST_P(Win32CnpjDialogTyping, MaskKeepsDigitsInPlace) {
    RecordingMessageBoxes messages;
    Win32CnpjDialog dialog(messages);
    const ModalShowing showing(dialog);
    ASSERT_NE(showing.Dialog(), nullptr);
    showing.CaretAt(0);
    showing.Type(GetParam().keys);
    EXPECT_EQ(showing.EntryShown(), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Cases, Win32CnpjDialogTyping, testing::ValuesIn(kCnpjDialogTypingCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The cases are the Qt dialog's as well (CnpjDialogCases.h).
class Win32CnpjDialogPreset : public testing::TestWithParam<CnpjDialogPresetCase> {};

// A text set before any showing is masked at once in EntryText and appears the same way in the
// control when the dialog is shown.
TEST_P(Win32CnpjDialogPreset, SetEntryTextLaysTheDigitsIntoTheMask) {
    RecordingMessageBoxes messages;
    Win32CnpjDialog dialog(messages);
    dialog.SetEntryText(GetParam().set);
    EXPECT_EQ(dialog.EntryText(), GetParam().shown);

    const ModalShowing showing(dialog);
    ASSERT_NE(showing.Dialog(), nullptr);
    EXPECT_EQ(showing.EntryShown(), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Cases, Win32CnpjDialogPreset, testing::ValuesIn(kCnpjDialogPresetCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- The entry between showings -------------------------------------------------------------

TEST(Win32CnpjDialog, StartsBlankAndAPresetCnpjIsAcceptedWithoutTyping) {
    RecordingMessageBoxes messages;
    Win32CnpjDialog dialog(messages);
    // A dialog never shown or set holds the blank mask.
    EXPECT_EQ(dialog.EntryText(), kCnpjBlankEntry);

    // The 14 digits are laid into the mask. Because the preset entry is already complete, clicking
    // "Entrar" ends the showing with nothing told.
    dialog.SetEntryText("12345678000190");
    EXPECT_EQ(dialog.EntryText(), "12.345.678/0001-90");
    {
        const ModalShowing showing(dialog);
        ASSERT_NE(showing.Dialog(), nullptr);
        EXPECT_EQ(showing.EntryShown(), "12.345.678/0001-90");
        ::PostMessageW(showing.Entrar(), BM_CLICK, 0, 0);
        EXPECT_TRUE(showing.WaitUntilEnded());
    }
    EXPECT_TRUE(messages.Messages().empty());
}

// The first showing is closed by its close box with 10 digits typed, so the last four places stay
// blank. In the second showing, typing "9876" at 0 overwrites the first four digit places and
// steps over the dot, which turns "12.34" into "98.76". The result outlives that showing too.
TEST(Win32CnpjDialog, TheEntrySurvivesTheNextShowing) {
    RecordingMessageBoxes messages;
    Win32CnpjDialog dialog(messages);
    {
        const ModalShowing showing(dialog);
        ASSERT_NE(showing.Dialog(), nullptr);
        showing.Type("1234567800");
        ::PostMessageW(showing.Dialog(), WM_SYSCOMMAND, SC_CLOSE, 0);
        ASSERT_TRUE(showing.WaitUntilEnded());
    }
    {
        const ModalShowing showing(dialog);
        ASSERT_NE(showing.Dialog(), nullptr);
        EXPECT_EQ(showing.EntryShown(), "12.345.678/00  -  ");
        showing.CaretAt(0);
        showing.Type("9876");
        ::PostMessageW(showing.Dialog(), WM_SYSCOMMAND, SC_CLOSE, 0);
        ASSERT_TRUE(showing.WaitUntilEnded());
    }
    EXPECT_EQ(dialog.EntryText(), "98.765.678/00  -  ");
}

// --- Keys and pastes through the edit control -----------------------------------------------

void PutOnClipboard(const std::wstring& text) {
    // In a void helper, a failing ASSERT returns from the helper only, and the calling test
    // carries on.
    ASSERT_TRUE(::OpenClipboard(nullptr));
    ::EmptyClipboard();
    // One more wide character for the terminator, because CF_UNICODETEXT text ends with a null.
    HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    std::memcpy(::GlobalLock(memory), text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    ::GlobalUnlock(memory);
    // The clipboard owns the memory from here on.
    EXPECT_NE(::SetClipboardData(CF_UNICODETEXT, memory), nullptr);
    ::CloseClipboard();
}

// The steps act in order on one showing, each starting from the text the one before left. A
// backspace at 3, just after the first dot, blanks the digit before the dot. Delete at 0 blanks
// the first digit. Neither undo message brings anything back. Clearing the selection 11 to 18
// blanks the last six digits and keeps the separators. A pasted "98.7" fills digit places and
// skips over the mask's own dot. The rest of a long paste past the last place is dropped. A text
// set from outside is laid in from the first place.
TEST(Win32CnpjDialog, EditingKeysPastesAndSetTextsGoThroughTheMask) {
    RecordingMessageBoxes messages;
    Win32CnpjDialog dialog(messages);
    const ModalShowing showing(dialog);
    ASSERT_NE(showing.Dialog(), nullptr);
    HWND edit = showing.Edit();
    const auto select = [edit](std::size_t from, std::size_t to) {
        ::SendMessageW(edit, EM_SETSEL, from, to);
    };

    struct Step {
        const char* name;
        std::function<void()> act;
        const char* shown;
    };
    const std::vector<Step> steps = {
        {"digits and letters typed", [&] { showing.Type("1a2b34567800019x0"); },
         "12.345.678/0001-90"},
        {"backspace after a separator",
         [&] {
             select(3, 3);
             showing.Type("\b");
         },
         "1 .345.678/0001-90"},
        {"Delete at the start",
         [&] {
             select(0, 0);
             ::SendMessageW(edit, WM_KEYDOWN, VK_DELETE, 1);
         },
         "  .345.678/0001-90"},
        {"undo brings nothing back", [&] { ::SendMessageW(edit, WM_UNDO, 0, 0); },
         "  .345.678/0001-90"},
        {"Ctrl+Z brings nothing back", [&] { ::SendMessageW(edit, EM_UNDO, 0, 0); },
         "  .345.678/0001-90"},
        {"a selection cleared",
         [&] {
             select(11, 18);
             ::SendMessageW(edit, WM_CLEAR, 0, 0);
         },
         "  .345.678/    -  "},
        {"a paste at the start",
         [&] {
             PutOnClipboard(L"98.7");
             select(0, 0);
             ::SendMessageW(edit, WM_PASTE, 0, 0);
         },
         "98.745.678/    -  "},
        {"Ctrl+V into the last field",
         [&] {
             PutOnClipboard(L"0001-90 and more");
             select(11, 11);
             // "\x16" is the character Ctrl+V produces, so the paste arrives as typed input.
             showing.Type("\x16");
         },
         "98.745.678/0001-90"},
        {"a text set from outside is laid in", [&] { ::SetWindowTextW(edit, L"123"); },
         "12.3  .   /    -  "},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        EXPECT_EQ(showing.EntryShown(), step.shown);
    }
    EXPECT_FALSE(showing.Ended());
}

// The entry edits as the CNPJ mask's table says, as the Qt dialog's entry does, each case from its
// selection; the Windows entry also lets the caret stand on a separator.
TEST(Win32CnpjDialog, EditingFollowsTheSharedMaskTable) {
    RecordingMessageBoxes messages;
    Win32CnpjDialog dialog(messages);
    const ModalShowing showing(dialog);
    ASSERT_NE(showing.Dialog(), nullptr);
    HWND edit = showing.Edit();
    std::vector<CnpjMaskCase> cases(std::begin(kCnpjMaskCases), std::end(kCnpjMaskCases));
    cases.insert(cases.end(), std::begin(kCnpjMaskCasesOnASeparator),
                 std::end(kCnpjMaskCasesOnASeparator));
    // Every case starts from its own text and selection, set directly on the control, and the
    // checks require the selection to collapse to one caret position.
    for (const CnpjMaskCase& c : cases) {
        SCOPED_TRACE(c.name);
        ::SetWindowTextW(edit, WideFromUtf8(c.before).c_str());
        ::SendMessageW(edit, EM_SETSEL, c.from, c.to);
        switch (c.operation) {
        case CnpjMaskOperation::Type:
            showing.Type(c.input);
            break;
        case CnpjMaskOperation::Paste:
            PutOnClipboard(WideFromUtf8(c.input));
            ::SendMessageW(edit, WM_PASTE, 0, 0);
            break;
        case CnpjMaskOperation::Backspace:
            showing.Type("\b");
            break;
        case CnpjMaskOperation::Delete:
            ::SendMessageW(edit, WM_KEYDOWN, VK_DELETE, 1);
            break;
        }
        // EM_GETSEL writes the selection's start and end through the two pointers.
        DWORD from = 0;
        DWORD to = 0;
        ::SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&from),
                       reinterpret_cast<LPARAM>(&to));
        EXPECT_EQ(showing.EntryShown(), c.after);
        EXPECT_EQ(from, c.caret);
        EXPECT_EQ(to, c.caret);
    }
    EXPECT_FALSE(showing.Ended());
}

// --- Focus and look -------------------------------------------------------------------------

TEST(Win32CnpjDialog, EntrarHeadsTheTabOrderAndTabbingInPutsTheCaretOnTheFirstBlank) {
    RecordingMessageBoxes messages;
    Win32CnpjDialog dialog(messages);
    // Two digits are preset, so the first blank place comes after "12.".
    dialog.SetEntryText("12");
    {
        const ModalShowing showing(dialog);
        ASSERT_NE(showing.Dialog(), nullptr);
        // With no control given, GetNextDlgTabItem returns the first tab stop. The next two calls
        // show that the order runs "Entrar", then the entry, then back to "Entrar".
        EXPECT_EQ(::GetNextDlgTabItem(showing.Dialog(), nullptr, FALSE), showing.Entrar());
        EXPECT_EQ(::GetNextDlgTabItem(showing.Dialog(), showing.Entrar(), FALSE), showing.Edit());
        EXPECT_EQ(::GetNextDlgTabItem(showing.Dialog(), showing.Edit(), FALSE), showing.Entrar());

        // The focus starts on "Entrar". Tab posted through the loop moves it to the entry, and the
        // next 12 digits complete all 14.
        ASSERT_TRUE(PollUntil([&] { return showing.Focus() == showing.Entrar(); }));
        ModalShowing::PostKey(showing.Entrar(), VK_TAB);
        ASSERT_TRUE(PollUntil([&] { return showing.Focus() == showing.Edit(); }));
        // Typing goes on after the digits already there, nothing selected and replaced.
        showing.Type("345678000190");
        EXPECT_EQ(showing.EntryShown(), "12.345.678/0001-90");

        // Space presses the focused "Entrar".
        ModalShowing::PostKey(showing.Edit(), VK_TAB);
        ASSERT_TRUE(PollUntil([&] { return showing.Focus() == showing.Entrar(); }));
        ::PostMessageW(showing.Entrar(), WM_KEYDOWN, VK_SPACE, 1);
        ::PostMessageW(showing.Entrar(), WM_CHAR, L' ', 1);
        ::PostMessageW(showing.Entrar(), WM_KEYUP, VK_SPACE, static_cast<LPARAM>(0xC0000001));
        EXPECT_TRUE(showing.WaitUntilEnded());
    }
    EXPECT_TRUE(messages.Messages().empty());
}

// A box of the agent's, on screen: the standard dialog class, titled with the application title.
HWND FindAgentBox() {
    // "#32770" is the system's dialog class. FindWindowW matches any top-level window with that
    // class and exactly the application's title.
    return ::FindWindowW(L"#32770", WideFromUtf8(texts::kApplicationTitle).c_str());
}

// The first run's order: a box, then the dialog, on one thread.
class DialogAfterABox : public CnpjPrompt {
public:
    // Forwards the entry to the wrapped dialog. ShowModal shows a real box first and then the
    // dialog, both on the thread that ModalShowing starts.
    explicit DialogAfterABox(Win32CnpjDialog& dialog) : m_dialog(dialog) {}
    void SetEntryText(const std::string& text) override { m_dialog.SetEntryText(text); }
    std::string EntryText() const override { return m_dialog.EntryText(); }
    void ShowModal() override {
        m_boxes.ShowMessage(texts::kCnpjNotConfiguredAsk);
        m_dialog.ShowModal();
    }

private:
    Win32CnpjDialog& m_dialog;
    Win32MessageBoxes m_boxes;
};

// After the first run's box is closed, the dialog comes to the foreground with the keyboard on
// "Entrar", so that the operator's keys reach it; "CNPJ incorreto!" then belongs to the dialog,
// which takes no input until the box is closed.
TEST(Win32CnpjDialog, TakesTheForegroundAfterABoxAndOwnsItsOwnBox) {
    // Real boxes, so that both the first run's box and "CNPJ incorreto!" are windows that can be
    // found. The answer thread presses OK on the first box. ModalShowing's constructor finds the
    // dialog only after that, because the dialog appears once the box has closed.
    Win32MessageBoxes boxes;
    Win32CnpjDialog dialog(boxes);
    DialogAfterABox firstRun(dialog);
    std::thread answer([] {
        HWND box = nullptr;
        if (PollUntil([&] { return (box = FindAgentBox()) != nullptr; })) {
            ::PostMessageW(box, WM_COMMAND, IDOK, 0);
        }
    });
    const ModalShowing showing(firstRun);
    answer.join();
    ASSERT_NE(showing.Dialog(), nullptr);

    EXPECT_TRUE(PollUntil([&] { return ::GetForegroundWindow() == showing.Dialog(); }))
        << "the dialog is not in the foreground";
    EXPECT_TRUE(PollUntil([&] { return showing.Focus() == showing.Entrar(); }));

    ::PostMessageW(showing.Entrar(), BM_CLICK, 0, 0);
    HWND box = nullptr;
    ASSERT_TRUE(PollUntil([&] { return (box = FindAgentBox()) != nullptr; }));
    EXPECT_EQ(::GetWindow(box, GW_OWNER), showing.Dialog());
    EXPECT_FALSE(::IsWindowEnabled(showing.Dialog())) << "the dialog took input under its box";
    ::PostMessageW(box, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(PollUntil([&] { return FindAgentBox() == nullptr; }));
    EXPECT_TRUE(PollUntil([&] { return ::IsWindowEnabled(showing.Dialog()) != FALSE; }));
    EXPECT_FALSE(showing.Ended());
}

// GetWindowRect gives screen coordinates. Mapping both corners, the two POINTs of the RECT, turns
// them into the parent's client coordinates.
RECT ClientRectOf(HWND child) {
    RECT rect{};
    ::GetWindowRect(child, &rect);
    ::MapWindowPoints(HWND_DESKTOP, ::GetParent(child), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// The sizes are written in unscaled pixels and scaled by AtTestDpi. The client area is 472 by 242,
// and "Entrar" sits at (137, 154) with a size of 199 by 40.
TEST(Win32CnpjDialog, TitleFrameAndLayout) {
    RecordingMessageBoxes messages;
    Win32CnpjDialog dialog(messages);
    const ModalShowing showing(dialog);
    ASSERT_NE(showing.Dialog(), nullptr);
    HWND window = showing.Dialog();

    EXPECT_EQ(WindowText(window), "Informe o CNPJ");
    EXPECT_EQ(WindowDpi(window), TestDpi()) << "drawn at the screen's scale";
    const auto style = static_cast<DWORD>(::GetWindowLongPtrW(window, GWL_STYLE));
    const auto extended = static_cast<DWORD>(::GetWindowLongPtrW(window, GWL_EXSTYLE));
    // A resizable tool window whose only title-bar button is the close box.
    EXPECT_NE(extended & WS_EX_TOOLWINDOW, 0U);
    EXPECT_NE(style & WS_SYSMENU, 0U);
    EXPECT_NE(style & WS_THICKFRAME, 0U);
    EXPECT_EQ(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX), 0U);

    RECT client{};
    ::GetClientRect(window, &client);
    EXPECT_EQ(client.right, AtTestDpi(472));
    EXPECT_EQ(client.bottom, AtTestDpi(242));

    EXPECT_EQ(WindowText(showing.Entrar()), "Entrar");
    const RECT button = ClientRectOf(showing.Entrar());
    EXPECT_EQ(button.left, AtTestDpi(137));
    EXPECT_EQ(button.top, AtTestDpi(154));
    EXPECT_EQ(button.right, AtTestDpi(137 + 199));
    EXPECT_EQ(button.bottom, AtTestDpi(154 + 40));
    EXPECT_EQ(FontPixelsOf(showing.Entrar()), AtTestDpi(17));
    EXPECT_EQ(FontPixelsOf(showing.Edit()), AtTestDpi(20));

    // The caption across the top of the panel at (84, 48) 300 x 50, the entry below it.
    HWND label = ::GetDlgItem(window, Win32CnpjDialog::kLabelCnpjId);
    EXPECT_EQ(WindowText(label), "CNPJ");
    EXPECT_EQ(FontPixelsOf(label), AtTestDpi(11));
    // The panel from left 84 and top 48 to right 384 and bottom 98 is 300 by 50, scaled. Both the
    // caption and the entry must lie inside it, with the caption above the entry.
    const RECT panel = AtDpi(RECT{84, 48, 384, 98}, TestDpi());
    const RECT caption = ClientRectOf(label);
    const RECT entry = ClientRectOf(showing.Edit());
    for (const RECT& inside : {caption, entry}) {
        EXPECT_GE(inside.left, panel.left);
        EXPECT_GE(inside.top, panel.top);
        EXPECT_LE(inside.right, panel.right);
        EXPECT_LE(inside.bottom, panel.bottom);
    }
    EXPECT_LE(caption.bottom, entry.top);
    EXPECT_GE(entry.bottom - entry.top, AtTestDpi(24));
    // Neither a border nor a client edge: the entry is drawn flat inside its panel.
    EXPECT_EQ(::GetWindowLongPtrW(showing.Edit(), GWL_STYLE) & WS_BORDER, 0);
    EXPECT_EQ(::GetWindowLongPtrW(showing.Edit(), GWL_EXSTYLE) & WS_EX_CLIENTEDGE, 0);
}

// Moved to a monitor of another scale, the dialog takes the place Windows suggests, lays its
// controls out and makes their fonts anew for that scale, and keeps what was typed.
TEST(Win32CnpjDialog, FollowsAScaleChangeAndKeepsTheEntry) {
    RecordingMessageBoxes messages;
    Win32CnpjDialog dialog(messages);
    const ModalShowing showing(dialog);
    ASSERT_NE(showing.Dialog(), nullptr);
    showing.Type("1234");
    const std::string typed = showing.EntryShown();

    // At twice the test's scale, the frame must take exactly the suggested rectangle, 960 by 520
    // at (20, 10). The positions and fonts must double in the same way as they were scaled at the
    // test's scale.
    const UINT doubled = TestDpi() * 2;
    const RECT suggested{20, 10, 20 + 960, 10 + 520};
    ChangeDpi(showing.Dialog(), doubled, suggested);

    RECT frame{};
    ::GetWindowRect(showing.Dialog(), &frame);
    EXPECT_EQ(frame.left, suggested.left);
    EXPECT_EQ(frame.top, suggested.top);
    EXPECT_EQ(frame.right, suggested.right);
    EXPECT_EQ(frame.bottom, suggested.bottom);
    const RECT button = ClientRectOf(showing.Entrar());
    EXPECT_EQ(button.left, AtDpi(137, doubled));
    EXPECT_EQ(button.bottom, AtDpi(154 + 40, doubled));
    const RECT panel = AtDpi(RECT{84, 48, 384, 98}, doubled);
    const RECT entry = ClientRectOf(showing.Edit());
    EXPECT_GE(entry.left, panel.left);
    EXPECT_LE(entry.right, panel.right);
    EXPECT_GE(entry.bottom - entry.top, AtDpi(24, doubled));
    EXPECT_EQ(FontPixelsOf(showing.Entrar()), AtDpi(17, doubled));
    EXPECT_EQ(FontPixelsOf(showing.Edit()), AtDpi(20, doubled));
    EXPECT_EQ(FontPixelsOf(::GetDlgItem(showing.Dialog(), Win32CnpjDialog::kLabelCnpjId)),
              AtDpi(11, doubled));
    // The scale change lays the controls out anew but leaves what was typed as it was.
    EXPECT_EQ(showing.EntryShown(), typed);
    EXPECT_FALSE(showing.Ended());
}

} // namespace
