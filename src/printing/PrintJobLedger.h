#pragma once

#include "platform/Clock.h"

#include <chrono>
#include <map>
#include <optional>
#include <set>
#include <string>

// What this run of the agent remembers about print jobs from one poll cycle to the next, each job
// known by its row identity (DatabaseQuery::RowIdentity). Nothing is kept across a restart.
//  - A job whose document was handed to a back-end is not handed over again: until its mark
//    lands, later cycles retry the mark alone. A job of a table without a key is also known by
//    its GUID: its identity is the values of its columns, so a change that the server side makes
//    to one of them between the read and the mark gives the same job another identity.
//  - A job whose own handling failed (its GUID, its printer, its document, the back-end) waits a
//    pause before it is tried again: 5 s after the first failure, doubling with each further one,
//    at most 5 minutes.
// A cycle that walks every pending job forgets the jobs it did not see: they are no longer pending.
class PrintJobLedger {
public:
    static constexpr std::chrono::seconds kFirstPause{5};
    static constexpr std::chrono::seconds kLongestPause{300};

    explicit PrintJobLedger(const Clock& clock) : m_clock(clock) {}

    void BeginWalk() { m_seen.clear(); }
    void Seen(const std::string& job) { m_seen.insert(job); }
    // The walk reached the end of the pending jobs.
    void EndWalk();
    // No job is pending at all.
    void ForgetAll();

    // The job's document was handed over; guid, when given, knows the job by its GUID as well.
    void HandedOver(const std::string& job, const std::optional<std::string>& guid = {});
    // Whether the job's document was handed over already: the job itself, or (guid given) a job
    // handed over under that GUID. A job found by its GUID is remembered under its new identity.
    bool AwaitsMarkOnly(const std::string& job, const std::optional<std::string>& guid = {});
    // The job was marked printed: nothing about it is kept, nor about a job of the same GUID
    // that it was found by.
    void Marked(const std::string& job);

    // Records a failure of the job and gives the pause it now waits.
    std::chrono::seconds Failed(const std::string& job);
    // Whether the job may be tried now: it never failed, or its pause is over.
    bool Due(const std::string& job) const;

    std::size_t Remembered() const { return m_handedOver.size() + m_failures.size(); }

private:
    struct Failures {
        int count = 0;
        Clock::TimePoint notBefore;
    };

    const Clock& m_clock;
    std::set<std::string> m_seen;
    // Each job handed over, with the GUID it is also known by.
    std::map<std::string, std::optional<std::string>> m_handedOver;
    std::map<std::string, Failures> m_failures;
};
