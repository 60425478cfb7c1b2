#pragma once

#include "platform/Clock.h"
#include "platform/PrintJobWatch.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

// A followed job that did not come out of its printer: ended aborted or cancelled, or stuck
// (held, or stopped behind an error) for longer than the follower allows.
struct JobTrouble {
    std::string guid;
    std::string printer;
    bool stuck = false; // false: the job ended without printing
    WatchedJobLook look;
};

// The jobs the agent handed to the print system, followed until they come out of their printer.
// What a look at them says is weighed here; the looks are taken elsewhere (JobLookout). Each job
// is reported at most once and then forgotten; a completed job is forgotten silently; nothing is
// followed for ever (a time limit, and a bound on how many).
class PrintJobFollower {
public:
    using TimePoint = Clock::TimePoint;

    struct Limits {
        // Held, or stopped behind an error, this long: reported as stuck.
        std::chrono::milliseconds stuckFor{std::chrono::minutes(1)};
        // Followed this long without an end: forgotten (a long queue, a printer left off).
        std::chrono::milliseconds followFor{std::chrono::minutes(30)};
        // Not found in its queue this long since it was handed over: forgotten (the print
        // system lost it, or another program never submitted it).
        std::chrono::milliseconds findFor{std::chrono::minutes(2)};
        // At most this many followed; a new job beyond them forgets the oldest.
        std::size_t capacity = 1000;
    };

    // A job to look at, with the ticket that names it when its look comes back.
    struct Ask {
        std::uint64_t ticket = 0;
        WatchedJob job;
    };

    PrintJobFollower();
    explicit PrintJobFollower(Limits limits);

    void Follow(const std::string& guid, const WatchedJob& job, TimePoint now);

    // Every job followed, oldest first.
    std::vector<Ask> Outstanding() const;

    // Weighs one look at each of the asked jobs (the same order; jobs forgotten meanwhile are
    // passed over) and gives the troubles to report.
    std::vector<JobTrouble> Take(const std::vector<Ask>& asked,
                                 const std::vector<WatchedJobLook>& looks, TimePoint now);

    // Forgets the jobs followed for longer than the limits allow.
    void Expire(TimePoint now);

    std::size_t Count() const { return m_jobs.size(); }
    const Limits& limits() const { return m_limits; }

    // Printers whose job was reported, until a job of theirs handed over later ends without a
    // report: it came out, or its queue let it go (the Windows spooler drops a printed job, so
    // one gone, or never found, counts as come out).
    std::set<std::string> PrintersNeedingAttention() const;

private:
    struct Followed {
        std::uint64_t ticket = 0;
        std::string guid;
        WatchedJob job;
        TimePoint since;
        bool found = false;
        bool troubled = false;
        TimePoint troubledSince;
    };

    // What to do with a job after a look: keep following it, forget it, or report it.
    enum class Verdict { Follow, Forget, Report };
    Verdict Weigh(Followed& followed, const WatchedJobLook& look, TimePoint now);
    // A job that ended without a report: its printer needs no attention for an earlier one.
    void EndedWell(const Followed& followed);

    Limits m_limits;
    std::deque<Followed> m_jobs; // oldest first
    std::uint64_t m_lastTicket = 0;
    // Each printer needing attention, with the ticket of the last job reported on it.
    std::map<std::string, std::uint64_t> m_attention;
};

// Whether a look shows the job held, or waiting behind an error of its own or its printer's.
bool LooksTroubled(const WatchedJobLook& look);
