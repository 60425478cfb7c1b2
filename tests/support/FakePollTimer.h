#pragma once

#include "common/PollTimer.h"

#include <functional>
#include <string>
#include <vector>

// A poll timer that never ticks by itself: it keeps what it is told. Given a journal, it writes
// each switch into it as "timer on <interval>" or "timer off", in order with the other stand-ins
// that share the journal. The hooks run right after each change, so a test can write the change
// in a form of its own or look at the world as the first tick would find it.
class FakePollTimer : public PollTimer {
public:
    explicit FakePollTimer(int interval = 1000) : m_interval(interval) {}
    explicit FakePollTimer(std::vector<std::string>& journal, int interval = 1000)
        : m_interval(interval) {
        onSetEnabled = [&journal, this](bool enabled) {
            journal.push_back(enabled ? "timer on " + std::to_string(m_interval) : "timer off");
        };
    }
    FakePollTimer(const FakePollTimer&) = delete;
    FakePollTimer& operator=(const FakePollTimer&) = delete;

    void SetEnabled(bool enabled) override {
        m_enabled = enabled;
        if (onSetEnabled) {
            onSetEnabled(enabled);
        }
    }
    bool Enabled() const override { return m_enabled; }
    void SetInterval(int milliseconds) override {
        m_interval = milliseconds;
        if (onSetInterval) {
            onSetInterval(milliseconds);
        }
    }
    int Interval() const override { return m_interval; }

    std::function<void(bool enabled)> onSetEnabled;
    std::function<void(int milliseconds)> onSetInterval;

private:
    bool m_enabled = false;
    int m_interval;
};
