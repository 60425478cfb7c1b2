#pragma once

#include <atomic>

// A request to end the agent, which may come at any moment: from a signal handler (SIGTERM at the
// session's end) or another thread. The poll cycle looks at it between jobs, so that the job in
// hand is finished and marked and the next one waits for the next run of the agent; being killed
// mid-job instead would print it again then.
class StopRequest {
public:
    constexpr StopRequest() noexcept = default;
    StopRequest(const StopRequest&) = delete;
    StopRequest& operator=(const StopRequest&) = delete;

    // Safe in a signal handler.
    void Request() noexcept { m_requested.store(true, std::memory_order_relaxed); }
    bool Requested() const noexcept { return m_requested.load(std::memory_order_relaxed); }
    // The ending was called off (a log-off cancelled) before the agent ended.
    void Withdraw() noexcept { m_requested.store(false, std::memory_order_relaxed); }

private:
    static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");
    std::atomic<bool> m_requested{false};
};

// The process's own request, which the termination signals set.
StopRequest& TheStopRequest() noexcept;
