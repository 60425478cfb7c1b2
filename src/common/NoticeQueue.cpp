#include "common/NoticeQueue.h"

#include <algorithm>

bool NoticeQueue::Admit(const std::string& caption, const std::string& text) {
    if (m_shown < m_maxShown) {
        ++m_shown;
        return true;
    }
    NoticeText notice{caption, text};
    if (m_collapsesRepeats &&
        std::find(m_waiting.begin(), m_waiting.end(), notice) != m_waiting.end()) {
        return false;
    }
    m_waiting.push_back(std::move(notice));
    return false;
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
