/*
 * Presents notices through a NoticeQueue that decides whether each new one shows now, waits or is
 * dropped. The shown windows are owned here and placed in the shared column. Each close frees a
 * slot that the queue may fill with the next waiting notice.
 */
#include "shells/qt/NoticeManager.h"

#include "shells/qt/NoticeColumn.h"

#include <algorithm>

NoticeManager::NoticeManager(const NoticeStyle& style, NoticeColumn& column, QObject* parent)
    : QObject(parent), m_style(style), m_column(column),
      m_queue(MaxCount(), style.collapsesRepeats) {}

// Disconnected first so that no closing notice reports back to a manager being destroyed, then
// taken out of the shared column so that it no longer places them.
NoticeManager::~NoticeManager() {
    for (const auto& notice : m_shown) {
        disconnect(notice.get(), nullptr, this, nullptr);
        m_column.Remove(notice.get());
    }
}

std::vector<NoticeWindow*> NoticeManager::Shown() const {
    std::vector<NoticeWindow*> shown;
    for (const auto& notice : m_shown) {
        shown.push_back(notice.get());
    }
    return shown;
}

void NoticeManager::Show(const std::string& caption, const std::string& text) {
    if (const auto notice = m_queue.Admit(caption, text)) {
        Present(notice->caption, notice->text);
    }
}

void NoticeManager::Present(const std::string& caption, const std::string& text) {
    // Top-level windows have no parent widget; the manager owns them.
    auto* notice = m_shown
                       .emplace_back(std::make_unique<NoticeWindow>(
                           QString::fromStdString(caption), QString::fromStdString(text), m_style))
                       .get();
    // Queued, so that a closing notice is off the screen before a waiting one takes its place.
    connect(notice, &NoticeWindow::closed, this, &NoticeManager::OnClosed, Qt::QueuedConnection);
    m_column.Add(notice);
    notice->Present();
    emit noticeShown(notice);
}

void NoticeManager::OnClosed(NoticeWindow* notice) {
    const auto it = std::find_if(m_shown.begin(), m_shown.end(),
                                 [notice](const auto& shown) { return shown.get() == notice; });
    // A notice not held here, one already removed, is ignored, so a second report changes nothing.
    if (it == m_shown.end()) {
        return;
    }
    // Released from its owner and deleted by the event loop, not inside this slot.
    it->release()->deleteLater();
    m_shown.erase(it);
    m_column.Remove(notice);
    if (const auto next = m_queue.Release()) {
        Present(next->caption, next->text);
    }
}
