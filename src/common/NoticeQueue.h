#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>

// One notice's words, as shown.
struct NoticeText {
    std::string caption;
    std::string text;

    bool operator==(const NoticeText&) const = default;
};

// Which notices of one manager are on screen and which wait: at most a fixed number shown at
// once, further ones waiting in the order they came. With repeats collapsed, a notice that says
// what one already waiting says is not queued again. The windows themselves are the manager's.
// Captions and texts leave the queue without control characters but with their line breaks
// (WithoutControlCharacters): an error's message can carry a printer's name from the database.
class NoticeQueue {
public:
    NoticeQueue(std::size_t maxShown, bool collapsesRepeats)
        : m_maxShown(maxShown), m_collapsesRepeats(collapsesRepeats) {}

    // The notice to show now (it then counts as shown); nothing when it waits, or is dropped as a
    // repeat.
    std::optional<NoticeText> Admit(const std::string& caption, const std::string& text);

    // A shown notice has closed. Returns the waiting notice to show in its place, if any (it then
    // counts as shown).
    std::optional<NoticeText> Release();

    std::size_t Shown() const { return m_shown; }
    std::size_t Queued() const { return m_waiting.size(); }

private:
    std::size_t m_maxShown;
    bool m_collapsesRepeats;
    std::size_t m_shown = 0;
    std::deque<NoticeText> m_waiting;
};
