/*
 * Admit shows a new notice while fewer than the limit are up, else queues it; Release, on each
 * close, hands out the oldest waiting one.
 */
#include "common/NoticeQueue.h"

#include "common/ControlCharacters.h"

#include <algorithm>

std::optional<NoticeText> NoticeQueue::Admit(const std::string& caption, const std::string& text) {
    NoticeText notice{WithoutControlCharacters(caption, LineBreaks::Kept),
                      WithoutControlCharacters(text, LineBreaks::Kept)};
    if (m_shown < m_maxShown) {
        ++m_shown;
        return notice;
    }
    // Only waiting notices are compared, after cleaning, so one identical to a notice on screen
    // still waits.
    if (m_collapsesRepeats &&
        std::find(m_waiting.begin(), m_waiting.end(), notice) != m_waiting.end()) {
        return std::nullopt;
    }
    m_waiting.push_back(std::move(notice));
    return std::nullopt;
}

std::optional<NoticeText> NoticeQueue::Release() {
    if (m_shown > 0) {
        --m_shown;
    }
    if (m_waiting.empty()) {
        return std::nullopt;
    }
    NoticeText next = std::move(m_waiting.front());
    m_waiting.pop_front();
    ++m_shown;
    return next;
}
