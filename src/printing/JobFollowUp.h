#pragma once

#include "platform/Clock.h"
#include "platform/PrintJobWatch.h"
#include "printing/JobLookout.h"
#include "printing/PrintJobFollower.h"

#include <chrono>
#include <functional>
#include <string>

// Follows the jobs the agent handed over until they come out of their printer, and tells the
// operator of those that did not: one log line and one error notice for each (report). Driven by
// the poll timer's ticks; the print system is asked away from them (JobLookout), at most once
// every lookEvery.
class JobFollowUp {
public:
    using Report = std::function<void(const std::string& caption, const std::string& message)>;

    JobFollowUp(PrintJobWatch& watch, const Clock& clock, PrintJobFollower::Limits limits = {},
                std::chrono::milliseconds lookEvery = std::chrono::seconds(2));

    // A job handed to the print system: followed when the print system can find it again.
    void HandedOver(const std::string& guid, const WatchedJob& job);

    // Weighs the look that has come back, reports what did not come out, forgets what is done
    // or too old, and begins the next look when one is due.
    void Tick(const Report& report);

    const PrintJobFollower& Follower() const { return m_follower; }

private:
    PrintJobWatch& m_watch;
    const Clock& m_clock;
    std::chrono::milliseconds m_lookEvery;
    PrintJobFollower m_follower;
    Clock::TimePoint m_lastLook{};
    bool m_looked = false;
    JobLookout m_lookout; // last: its thread ends first
};
