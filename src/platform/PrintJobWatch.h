#pragma once

#include <map>
#include <string>
#include <vector>

// A document handed to a printer, as the print system may know it: by the job number it gave the
// agent (CUPS), or, where another program submitted the document, by the document's name in the
// printer's queue (the Windows spooler).
struct WatchedJob {
    std::string printer;
    int id = 0; // 0: not known
    std::string documentName;
};

// Where a job stands in its printer's queue.
enum class WatchedJobState {
    Unknown,   // not found: not queued yet, or forgotten by the print system
    Waiting,   // queued, not yet printing
    Held,      // kept back until someone releases it
    Printing,  // being processed
    Stopped,   // stopped by an error (its own, or its printer's)
    Completed, // printed
    Cancelled, // cancelled (at the queue or at the printer)
    Aborted,   // ended by the print system on an error
};

// One look at a job: its state, the printer's and the job's state keywords as IPP names them
// ("media-empty-error", "printer-stopped", "job-canceled-at-device", ...; the Windows spooler's
// status bits are given the same names), and the print system's own words about it, if any.
struct WatchedJobLook {
    WatchedJobState state = WatchedJobState::Unknown;
    std::vector<std::string> reasons;
    std::string message;
};

// Looks at jobs in the print system's queues. Look is called away from the user interface's
// thread, one call at a time.
class PrintJobWatch {
public:
    virtual ~PrintJobWatch() = default;

    // Whether this print system can find the job again (CUPS: only by its number).
    virtual bool CanFollow(const WatchedJob& job) const = 0;

    // One look for each job, in the same order. Raises PrintSystemError when the print system
    // cannot be asked at all.
    virtual std::vector<WatchedJobLook> Look(const std::vector<WatchedJob>& jobs) = 0;
};

// One look for each job, each printer's queue read once: readQueue(printer) gives a printer's
// queue, lookIn(queue, job) the job's look in it; a job that cannot be followed is Unknown.
template <typename ReadQueue, typename LookIn>
std::vector<WatchedJobLook> LookQueueByQueue(const PrintJobWatch& watch,
                                             const std::vector<WatchedJob>& jobs,
                                             ReadQueue readQueue, LookIn lookIn) {
    std::map<std::string, decltype(readQueue(std::string()))> queues;
    std::vector<WatchedJobLook> looks;
    looks.reserve(jobs.size());
    for (const WatchedJob& job : jobs) {
        if (!watch.CanFollow(job)) {
            looks.emplace_back();
            continue;
        }
        auto queue = queues.find(job.printer);
        if (queue == queues.end()) {
            queue = queues.emplace(job.printer, readQueue(job.printer)).first;
        }
        looks.push_back(lookIn(queue->second, job));
    }
    return looks;
}
