/*
 * Links the notice queue to notice windows. Show asks the queue whether a notice may appear now.
 * Present creates its window, registers it in the shared column and shows it. OnClosed is run from
 * the window's posted close message: it drops that window and presents whatever the queue releases
 * next.
 */
#include "shells/win32/NoticeManager.h"

#include "shells/win32/NoticeColumn.h"

#include <algorithm>

Win32NoticeManager::Win32NoticeManager(const NoticeStyle& style, Win32NoticeColumn& column)
    : m_style(style), m_column(column), m_queue(MaxCount(), style.collapsesRepeats) {}

// The shared column forgets these handles before m_shown destroys their windows.
Win32NoticeManager::~Win32NoticeManager() {
    for (const auto& notice : m_shown) {
        m_column.Remove(notice->Handle());
    }
}

std::vector<HWND> Win32NoticeManager::Shown() const {
    std::vector<HWND> shown;
    for (const auto& notice : m_shown) {
        shown.push_back(notice->Handle());
    }
    return shown;
}

void Win32NoticeManager::Show(const std::string& caption, const std::string& text) {
    if (const auto notice = m_queue.Admit(caption, text)) {
        Present(notice->caption, notice->text);
    }
}

void Win32NoticeManager::Present(const std::string& caption, const std::string& text) {
    // The notice reports its closing from the message loop, once it is off the screen, so a
    // waiting one never shows beside it.
    auto* notice =
        m_shown
            .emplace_back(std::make_unique<Win32NoticeWindow>(
                caption, text, m_style, [this](Win32NoticeWindow* closed) { OnClosed(closed); },
                [this] { m_column.Restack(); }))
            .get();
    m_column.Add(notice->Handle());
    notice->Present();
}

void Win32NoticeManager::OnClosed(Win32NoticeWindow* notice) {
    const auto it = std::find_if(m_shown.begin(), m_shown.end(),
                                 [notice](const auto& shown) { return shown.get() == notice; });
    // A pointer not found in m_shown is ignored.
    if (it == m_shown.end()) {
        return;
    }
    // The handle is read and removed before erase destroys the object that holds it.
    m_column.Remove(notice->Handle());
    m_shown.erase(it);
    if (const auto next = m_queue.Release()) {
        Present(next->caption, next->text);
    }
}
