#pragma once

#include "platform/PrintJobWatch.h"
#include "printing/PrintJobFollower.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// Takes looks at followed jobs on a thread of its own, so that a slow or unreachable print server
// holds up neither the poll cycle nor the user interface: Start hands the jobs over and returns
// at once; a later Collect gives what was seen. One look at a time.
class JobLookout {
public:
    struct Result {
        std::vector<PrintJobFollower::Ask> asked;
        // One for each asked job; empty when the print system could not be asked.
        std::vector<WatchedJobLook> looks;
    };

    explicit JobLookout(PrintJobWatch& watch);
    JobLookout(const JobLookout&) = delete;
    JobLookout& operator=(const JobLookout&) = delete;
    // Waits for a look in progress to end.
    ~JobLookout();

    // Begins a look at the jobs; false (nothing begun) while the last one has not been collected.
    bool Start(std::vector<PrintJobFollower::Ask> jobs);

    // The finished look, once; nothing while it runs or when none was begun.
    std::optional<Result> Collect();

    // Whether a look was begun and not collected yet.
    bool Busy() const;

private:
    void Run();

    PrintJobWatch& m_watch;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::optional<std::vector<PrintJobFollower::Ask>> m_request;
    std::optional<Result> m_result;
    bool m_busy = false;
    bool m_ending = false;
    std::thread m_thread; // last: started once the rest is in place
};
