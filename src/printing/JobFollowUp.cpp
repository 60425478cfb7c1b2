/*
 * Each tick first collects a finished background look and reports the troubles the follower draws
 * from it. Then it drops expired jobs, and only after that starts a new look: when jobs remain, no
 * look is running, and lookEvery has passed since the last start.
 */
#include "printing/JobFollowUp.h"

#include "common/MessageTexts.h"
#include "printing/JobTroubleText.h"

JobFollowUp::JobFollowUp(PrintJobWatch& watch, const Clock& clock, PrintJobFollower::Limits limits,
                         std::chrono::milliseconds lookEvery)
    : m_watch(watch), m_clock(clock), m_lookEvery(lookEvery), m_follower(limits), m_lookout(watch) {
}

void JobFollowUp::HandedOver(const std::string& guid, const WatchedJob& job) {
    // A job the watch cannot find again is never followed, so it is never reported.
    if (m_watch.CanFollow(job)) {
        m_follower.Follow(guid, job, m_clock.Now());
    }
}

void JobFollowUp::Tick(const Report& report) {
    const Clock::TimePoint now = m_clock.Now();
    if (std::optional<JobLookout::Result> result = m_lookout.Collect()) {
        for (const JobTrouble& trouble : m_follower.Take(result->asked, result->looks, now)) {
            report(texts::kJobNotPrintedCaption,
                   JobTroubleMessage(trouble, m_follower.limits().stuckFor));
        }
    }
    m_follower.Expire(now);
    if (m_follower.Count() == 0 || m_lookout.Busy()) {
        return;
    }
    // m_looked lets the very first look start at once, whatever the default m_lastLook holds.
    if (m_looked && now - m_lastLook < m_lookEvery) {
        return;
    }
    if (m_lookout.Start(m_follower.Outstanding())) {
        m_lastLook = now;
        m_looked = true;
    }
}
