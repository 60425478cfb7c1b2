#include "shells/win32/Win32MessageBoxes.h"

#include "common/MessageTexts.h"
#include "os/windows/Wide.h"
#include "shells/win32/Win32PollTimer.h"
#include "support/PollUntil.h"

#include <atomic>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace {

// What another thread saw of the box while it was open.
struct SeenBox {
    bool found = false;
    std::wstring caption;
    std::vector<std::wstring> texts; // of its labels
    HICON icon = nullptr;            // the one its icon label shows, if visible
    bool timerTickedUnderIt = false;
};

HWND FindDialogOf(DWORD thread) {
    HWND found = nullptr;
    EnumThreadWindows(
        thread,
        [](HWND window, LPARAM result) -> BOOL {
            wchar_t className[32] = {};
            GetClassNameW(window, className, 32);
            if (std::wstring(className) == L"#32770" && IsWindowVisible(window)) {
                *reinterpret_cast<HWND*>(result) = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

std::wstring TextOf(HWND window) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

// Waits on another thread for the box that the calling thread opens, notes what it shows once
// the poll timer has ticked under it, and presses OK.
std::thread WatchBox(DWORD uiThread, const std::atomic<int>& ticks, SeenBox& seen) {
    return std::thread([uiThread, &ticks, &seen] {
        HWND box = nullptr;
        if (!PollUntil([&] { return (box = FindDialogOf(uiThread)) != nullptr; })) {
            return;
        }
        seen.found = true;
        const int ticksAtOpen = ticks.load();
        seen.timerTickedUnderIt = PollUntil([&] { return ticks.load() >= ticksAtOpen + 2; });
        seen.caption = TextOf(box);
        for (HWND child = GetWindow(box, GW_CHILD); child != nullptr;
             child = GetWindow(child, GW_HWNDNEXT)) {
            wchar_t className[32] = {};
            GetClassNameW(child, className, 32);
            if (_wcsicmp(className, L"Static") != 0) {
                continue;
            }
            if ((GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
                if (IsWindowVisible(child)) {
                    seen.icon = reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
                }
            } else {
                seen.texts.push_back(TextOf(child));
            }
        }
        PostMessageW(box, WM_COMMAND, IDOK, 0);
    });
}

TEST(Win32MessageBoxes, ModalBoxTitledWithTheApplicationTitleWithOrWithoutTheErrorIcon) {
    struct Case {
        const char* name;
        void (*show)(MessageBoxes&, const std::string&);
        std::string text;
        HICON icon;
    };
    const Case cases[] = {
        {"message", [](MessageBoxes& boxes, const std::string& text) { boxes.ShowMessage(text); },
         texts::kNoInternetEnd, nullptr},
        {"error", [](MessageBoxes& boxes, const std::string& text) { boxes.ShowError(text); },
         "Não foi possível abrir o arquivo.",
         LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_ERROR))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Timers of the thread that opened the box keep ticking while it is open.
        std::atomic<int> ticks = 0;
        Win32PollTimer timer([&] { ++ticks; });
        timer.SetInterval(20);
        timer.SetEnabled(true);
        SeenBox seen;
        std::thread watcher = WatchBox(GetCurrentThreadId(), ticks, seen);

        Win32MessageBoxes boxes;
        c.show(boxes, c.text);
        watcher.join();

        ASSERT_TRUE(seen.found) << "no box appeared";
        EXPECT_EQ(seen.caption, WideFromUtf8(texts::kApplicationTitle));
        EXPECT_NE(std::find(seen.texts.begin(), seen.texts.end(), WideFromUtf8(c.text)),
                  seen.texts.end())
            << "the box does not show the text";
        EXPECT_EQ(seen.icon, c.icon);
        EXPECT_TRUE(seen.timerTickedUnderIt);
    }
}

// A box belongs to the window it answers: the innermost owner its thread set, which takes no input
// while the box is open; once that owner's scope ends, the one before it; with none, it stands
// alone.
TEST(Win32MessageBoxes, ABoxBelongsToTheInnermostOwnerWhichTakesNoInputMeanwhile) {
    // The agent's hidden main window, and a dialog of its on screen.
    HWND hidden = CreateWindowExW(0, L"STATIC", L"principal", WS_OVERLAPPED, 0, 0, 10, 10, nullptr,
                                  nullptr, GetModuleHandleW(nullptr), nullptr);
    HWND shown = CreateWindowExW(0, L"STATIC", L"diálogo", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100,
                                 nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(hidden, nullptr);
    ASSERT_NE(shown, nullptr);
    struct Seen {
        bool found = false;
        HWND owner = nullptr;
        bool ownerEnabled = true;
    };
    // Shows a box and notes, from another thread, whose it is.
    const auto showAndSee = [](Win32MessageBoxes& boxes) {
        Seen seen;
        const DWORD uiThread = GetCurrentThreadId();
        std::thread watcher([uiThread, &seen] {
            HWND box = nullptr;
            if (!PollUntil([&] { return (box = FindDialogOf(uiThread)) != nullptr; })) {
                return;
            }
            seen.found = true;
            seen.owner = GetWindow(box, GW_OWNER);
            seen.ownerEnabled = seen.owner != nullptr && IsWindowEnabled(seen.owner) != FALSE;
            PostMessageW(box, WM_COMMAND, IDOK, 0);
        });
        boxes.ShowMessage(texts::kCnpjIncorrect);
        watcher.join();
        return seen;
    };
    Win32MessageBoxes boxes;
    EXPECT_EQ(Win32MessageBoxes::CurrentOwner(), nullptr);
    {
        const BoxOwnerScope main(hidden);
        {
            const BoxOwnerScope dialog(shown);
            EXPECT_EQ(Win32MessageBoxes::CurrentOwner(), shown);
            const Seen seen = showAndSee(boxes);
            ASSERT_TRUE(seen.found);
            EXPECT_EQ(seen.owner, shown);
            EXPECT_FALSE(seen.ownerEnabled) << "the dialog took input under its box";
            EXPECT_TRUE(IsWindowEnabled(shown)) << "the dialog stayed disabled after its box";
        }
        EXPECT_EQ(Win32MessageBoxes::CurrentOwner(), hidden);
        const Seen seen = showAndSee(boxes);
        ASSERT_TRUE(seen.found);
        EXPECT_EQ(seen.owner, hidden);
    }
    EXPECT_EQ(Win32MessageBoxes::CurrentOwner(), nullptr);
    DestroyWindow(shown);
    DestroyWindow(hidden);
}

} // namespace
