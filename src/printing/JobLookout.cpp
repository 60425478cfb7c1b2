/*
 * One worker thread sleeps on the condition variable until a request or the end arrives. Start
 * places a request and sets busy. The worker asks the watch without holding the mutex and stores
 * the result, and Collect hands it out once and clears busy. Busy stays set from Start until
 * Collect, so a stored result is never overwritten before it is read.
 */
#include "printing/JobLookout.h"

#include <exception>
#include <utility>

JobLookout::JobLookout(PrintJobWatch& watch) : m_watch(watch), m_thread([this] { Run(); }) {}

JobLookout::~JobLookout() {
    {
        const std::lock_guard lock(m_mutex);
        m_ending = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

bool JobLookout::Start(std::vector<PrintJobFollower::Ask> jobs) {
    {
        const std::lock_guard lock(m_mutex);
        if (m_busy) {
            return false;
        }
        m_busy = true;
        m_request = std::move(jobs);
    }
    m_wake.notify_all();
    return true;
}

std::optional<JobLookout::Result> JobLookout::Collect() {
    const std::lock_guard lock(m_mutex);
    if (!m_result) {
        return std::nullopt;
    }
    std::optional<Result> result = std::move(m_result);
    m_result.reset();
    m_busy = false;
    return result;
}

bool JobLookout::Busy() const {
    const std::lock_guard lock(m_mutex);
    return m_busy;
}

void JobLookout::Run() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_ending || m_request.has_value(); });
        // Ending wins over a pending request, which is then never looked at.
        if (m_ending) {
            return;
        }
        Result result;
        result.asked = std::move(*m_request);
        m_request.reset();
        // Unlocked while the watch is asked, so Start, Collect and Busy do not wait on a slow
        // print server.
        lock.unlock();
        std::vector<WatchedJob> jobs;
        jobs.reserve(result.asked.size());
        for (const PrintJobFollower::Ask& ask : result.asked) {
            jobs.push_back(ask.job);
        }
        try {
            result.looks = m_watch.Look(jobs);
        } catch (...) {
            // The print system could not be asked: no news this time.
            result.looks.clear();
        }
        // A list of the wrong length is dropped, so that each look stays paired by position with
        // its asked job.
        if (result.looks.size() != jobs.size()) {
            result.looks.clear();
        }
        lock.lock();
        m_result = std::move(result);
    }
}
