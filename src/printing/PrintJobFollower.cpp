/*
 * Follows print jobs handed to the print system, weighing each later look at them into keep
 * following, forget or report, and keeps the printers whose jobs were reported. Follow appends a
 * numbered entry, Outstanding lists the entries oldest first for a look to be taken elsewhere, and
 * Take pairs each returned look with its entry by ticket, weighs it, then runs Expire. Tickets
 * only rise, so the deque stays in ticket order, which the single walk in Take relies on. Reports
 * raise a printer's entry in the attention map; EndedWell clears it when a later job ends well.
 */
#include "printing/PrintJobFollower.h"

#include <algorithm>
#include <string_view>

namespace {

bool EndsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// State keywords that keep a waiting or printing job from coming out, whatever their severity
// suffix; any other keyword counts only as an error ("-error").
constexpr std::string_view kBlocking[] = {"printer-stopped", "offline-report",       "offline",
                                          "paused",          "connecting-to-device", "shutdown"};

// An "-error" suffix blocks on any keyword; any other reason blocks only when it equals a listed
// keyword exactly, so "offline" blocks and "media-low" does not.
bool Blocks(const std::string& reason) {
    if (EndsWith(reason, "-error")) {
        return true;
    }
    return std::find(std::begin(kBlocking), std::end(kBlocking), reason) != std::end(kBlocking);
}

} // namespace

// Held and Stopped count as troubled whatever the reasons; Waiting and Printing only when some
// reason blocks; every other state never does.
bool LooksTroubled(const WatchedJobLook& look) {
    switch (look.state) {
    case WatchedJobState::Held:
    case WatchedJobState::Stopped:
        return true;
    case WatchedJobState::Waiting:
    case WatchedJobState::Printing:
        return std::any_of(look.reasons.begin(), look.reasons.end(), Blocks);
    default:
        return false;
    }
}

PrintJobFollower::PrintJobFollower() : PrintJobFollower(Limits{}) {}

PrintJobFollower::PrintJobFollower(Limits limits) : m_limits(limits) {}

void PrintJobFollower::Follow(const std::string& guid, const WatchedJob& job, TimePoint now) {
    // With a zero capacity the loop below would keep popping from an empty deque.
    if (m_limits.capacity == 0) {
        return;
    }
    // Makes room by dropping the oldest entries, with no report and no EndedWell: with capacity 3
    // and tickets 1 to 3 followed, ticket 1 goes before ticket 4 is added.
    while (m_jobs.size() >= m_limits.capacity) {
        m_jobs.pop_front();
    }
    Followed followed;
    // The pre-increment makes the first ticket 1, so Ask's default of 0 never names a job.
    followed.ticket = ++m_lastTicket;
    followed.guid = guid;
    followed.job = job;
    followed.since = now;
    m_jobs.push_back(std::move(followed));
}

std::vector<PrintJobFollower::Ask> PrintJobFollower::Outstanding() const {
    std::vector<Ask> asks;
    asks.reserve(m_jobs.size());
    for (const Followed& followed : m_jobs) {
        asks.push_back({followed.ticket, followed.job});
    }
    return asks;
}

std::vector<JobTrouble> PrintJobFollower::Take(const std::vector<Ask>& asked,
                                               const std::vector<WatchedJobLook>& looks,
                                               TimePoint now) {
    std::vector<JobTrouble> troubles;
    // Asks or looks beyond the shorter of the two lists are ignored.
    const std::size_t count = std::min(asked.size(), looks.size());
    // Both in ticket order (the asks were taken from the jobs, oldest first): one walk.
    std::deque<Followed> kept;
    std::size_t i = 0;
    for (Followed& followed : m_jobs) {
        // Passes over asks whose job was dropped by capacity or expiry since Outstanding was
        // taken.
        while (i < count && asked[i].ticket < followed.ticket) {
            ++i; // forgotten meanwhile
        }
        // A job followed after Outstanding has a ticket above every ask, so it lands here and is
        // kept unweighed.
        if (i == count || asked[i].ticket != followed.ticket) {
            kept.push_back(std::move(followed)); // followed after the look began
            continue;
        }
        const WatchedJobLook& look = looks[i];
        switch (Weigh(followed, look, now)) {
        case Verdict::Follow:
            kept.push_back(std::move(followed));
            break;
        case Verdict::Report:
            // Keeps the highest ticket reported on the printer; operator[] first creates the entry
            // with 0.
            m_attention[followed.job.printer] =
                std::max(m_attention[followed.job.printer], followed.ticket);
            troubles.push_back(
                {followed.guid, followed.job.printer,
                 look.state != WatchedJobState::Cancelled && look.state != WatchedJobState::Aborted,
                 look});
            break;
        case Verdict::Forget:
            break;
        }
    }
    m_jobs = std::move(kept);
    // Runs after the walk, so the jobs just kept can age out on the same call.
    Expire(now);
    return troubles;
}

PrintJobFollower::Verdict PrintJobFollower::Weigh(Followed& followed, const WatchedJobLook& look,
                                                  TimePoint now) {
    switch (look.state) {
    case WatchedJobState::Completed:
        EndedWell(followed);
        return Verdict::Forget;
    case WatchedJobState::Cancelled:
    case WatchedJobState::Aborted:
        return Verdict::Report;
    case WatchedJobState::Unknown:
        // Seen before and gone now: the print system let it go (the Windows spooler, once it
        // printed), and nothing said it failed.
        if (followed.found) {
            EndedWell(followed);
            return Verdict::Forget;
        }
        // Never seen in its queue yet: it stays followed until Expire drops it after findFor.
        return Verdict::Follow;
    default:
        break;
    }
    // Any remaining state shows the job in its queue, so a later Unknown counts as printed.
    followed.found = true;
    if (!LooksTroubled(look)) {
        followed.troubled = false;
        return Verdict::Follow;
    }
    // The stuck clock starts at the first troubled look and restarts after any clear one: with
    // stuckFor at 1 minute, troubled looks at 0 s and 70 s report at 70 s.
    if (!followed.troubled) {
        followed.troubled = true;
        followed.troubledSince = now;
    }
    return now - followed.troubledSince >= m_limits.stuckFor ? Verdict::Report : Verdict::Follow;
}

void PrintJobFollower::EndedWell(const Followed& followed) {
    const auto printer = m_attention.find(followed.job.printer);
    // Only a job handed over after the last reported one clears the printer: with ticket 5
    // reported, ticket 4 ending well leaves it, ticket 6 clears it.
    if (printer != m_attention.end() && followed.ticket > printer->second) {
        m_attention.erase(printer);
    }
}

std::set<std::string> PrintJobFollower::PrintersNeedingAttention() const {
    std::set<std::string> printers;
    for (const auto& [printer, ticket] : m_attention) {
        printers.insert(printer);
    }
    return printers;
}

void PrintJobFollower::Expire(TimePoint now) {
    std::erase_if(m_jobs, [&](const Followed& followed) {
        const auto age = now - followed.since;
        // A job never found is dropped after findFor and counts as printed; a found job is dropped
        // only after followFor, without EndedWell.
        if (!followed.found && age >= m_limits.findFor) {
            EndedWell(followed); // never queued long enough to be seen: printed at once
            return true;
        }
        return age >= m_limits.followFor;
    });
}
