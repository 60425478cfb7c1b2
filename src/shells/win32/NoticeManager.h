#pragma once

#include "common/NoticeQueue.h"
#include "common/Notices.h"
#include "shells/win32/NoticeWindow.h"

#include <memory>
#include <vector>
#include <windows.h>

class Win32NoticeColumn;

// Shows notices of one kind: at most MaxCount() on screen at once, further ones queued and shown
// as earlier ones close, each closing by itself after DisplayTime() ms or by its close button.
// With a style that collapses repeats, a notice identical to one already queued is dropped.
class Win32NoticeManager : public Notices {
public:
    Win32NoticeManager(const NoticeStyle& style, Win32NoticeColumn& column);
    ~Win32NoticeManager() override;
    Win32NoticeManager(const Win32NoticeManager&) = delete;
    Win32NoticeManager& operator=(const Win32NoticeManager&) = delete;

    void Show(const std::string& caption, const std::string& text) override;

    int DisplayTime() const { return m_style.displayTimeMs; }
    void SetDisplayTime(int milliseconds) { m_style.displayTimeMs = milliseconds; }
    static constexpr int MaxCount() { return 3; }

    // The notices on screen, in the order they appeared.
    std::vector<HWND> Shown() const;
    std::size_t Queued() const { return m_queue.Queued(); }

private:
    void Present(const std::string& caption, const std::string& text);
    void OnClosed(Win32NoticeWindow* notice);

    NoticeStyle m_style;
    Win32NoticeColumn& m_column;
    NoticeQueue m_queue;
    std::vector<std::unique_ptr<Win32NoticeWindow>> m_shown; // in the order they appeared
};
