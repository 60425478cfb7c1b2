#pragma once

#include "common/PollTimer.h"

// The poll timer as the agent's would behave; the benchmark's driver fires it.
struct ManualTimer : PollTimer {
    void SetEnabled(bool enabled) override { m_enabled = enabled; }
    bool Enabled() const override { return m_enabled; }
    void SetInterval(int milliseconds) override { m_interval = milliseconds; }
    int Interval() const override { return m_interval; }
    bool m_enabled = true;
    int m_interval = 1000;
};
