/*
 * Remembers, between poll cycles, which jobs were handed over (with an optional GUID), which
 * failed and until when they wait, and which were seen in the current walk. BeginWalk, Seen and
 * EndWalk bracket a walk so that EndWalk drops the handed-over and failure entries of jobs not
 * seen. Marked drops everything about a job.
 */
#include "printing/PrintJobLedger.h"

#include <algorithm>

void PrintJobLedger::HandedOver(const std::string& job, const std::optional<std::string>& guid) {
    m_handedOver[job] = guid;
}

bool PrintJobLedger::AwaitsMarkOnly(const std::string& job,
                                    const std::optional<std::string>& guid) {
    if (m_handedOver.count(job) != 0) {
        return true;
    }
    if (!guid) {
        return false;
    }
    // Compares optionals, so an entry stored without a GUID never matches a given one.
    const bool known = std::any_of(m_handedOver.begin(), m_handedOver.end(),
                                   [&guid](const auto& entry) { return entry.second == guid; });
    if (known) {
        // Stored under the new identity so EndWalk keeps it while this identity is seen.
        m_handedOver[job] = guid;
    }
    return known;
}

void PrintJobLedger::EndWalk() {
    std::erase_if(m_handedOver, [this](const auto& entry) { return !m_seen.count(entry.first); });
    std::erase_if(m_failures, [this](const auto& entry) { return !m_seen.count(entry.first); });
}

void PrintJobLedger::ForgetAll() {
    m_handedOver.clear();
    m_failures.clear();
}

void PrintJobLedger::Marked(const std::string& job) {
    const auto found = m_handedOver.find(job);
    if (found != m_handedOver.end() && found->second) {
        const std::optional<std::string> guid = found->second;
        // Drops every identity sharing the GUID, such as the old and new identity of a keyless
        // row.
        std::erase_if(m_handedOver, [&guid](const auto& entry) { return entry.second == guid; });
    }
    m_handedOver.erase(job);
    m_failures.erase(job);
}

std::chrono::seconds PrintJobLedger::Failed(const std::string& job) {
    Failures& failures = m_failures[job];
    // The cap keeps count from overflowing; the pause doubles per failure: 1 gives 5 s, 2 gives 10
    // s, 7 gives 320 s, cut to 300 s.
    failures.count = std::min(failures.count + 1, 16);
    std::chrono::seconds pause = kFirstPause;
    for (int i = 1; i < failures.count && pause < kLongestPause; ++i) {
        pause *= 2;
    }
    pause = std::min(pause, kLongestPause);
    failures.notBefore = m_clock.Now() + pause;
    return pause;
}

bool PrintJobLedger::Due(const std::string& job) const {
    const auto found = m_failures.find(job);
    return found == m_failures.end() || m_clock.Now() >= found->second.notBefore;
}
