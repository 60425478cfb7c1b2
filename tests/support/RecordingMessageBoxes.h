#pragma once

#include "common/MessageBoxes.h"

#include <functional>
#include <mutex>
#include <string>
#include <vector>

// Records every box in the order shown; "error: " marks the default error report. A dialog under
// test may show its boxes from a thread of its own, so the record is kept under a lock and read
// as copies.
class RecordingMessageBoxes : public MessageBoxes {
public:
    void ShowMessage(const std::string& text) override {
        record(text, false);
        if (onShow) {
            onShow(text);
        }
    }
    void ShowError(const std::string& text) override {
        record(text, true);
        if (onShow) {
            onShow(text);
        }
    }

    // Every box, the error reports marked.
    std::vector<std::string> Shown() const {
        const std::lock_guard lock(m_mutex);
        return m_shown;
    }
    // The plain boxes' texts only.
    std::vector<std::string> Messages() const {
        const std::lock_guard lock(m_mutex);
        return m_messages;
    }
    // The error reports' texts only.
    std::vector<std::string> Errors() const {
        const std::lock_guard lock(m_mutex);
        return m_errors;
    }
    void Clear() {
        const std::lock_guard lock(m_mutex);
        m_shown.clear();
        m_messages.clear();
        m_errors.clear();
    }

    // Runs while the box would be open, as a nested loop would let other handlers run. Set it
    // before anything is shown.
    std::function<void(const std::string&)> onShow;

private:
    void record(const std::string& text, bool error) {
        const std::lock_guard lock(m_mutex);
        m_shown.push_back(error ? "error: " + text : text);
        (error ? m_errors : m_messages).push_back(text);
    }

    mutable std::mutex m_mutex;
    std::vector<std::string> m_shown;
    std::vector<std::string> m_messages;
    std::vector<std::string> m_errors;
};
