/*
 * Follows print jobs in CUPS through IPP requests on the default connection. Look groups the jobs
 * by printer: each printer's unfinished jobs are fetched once with Get-Jobs. A job missing from
 * that list is asked for on its own with Get-Job-Attributes, which covers jobs that have completed
 * or been cancelled. JobsOf turns either response into looks keyed by job number. Send raises
 * PrintSystemError only when the server cannot be reached; other error statuses give an empty
 * result, and so Unknown.
 */
#include "platform/linux/CupsPrintJobWatch.h"

#include "platform/PrintSystem.h"

#include <cups/cups.h>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace {

struct IppDeleter {
    void operator()(ipp_t* ipp) const { ippDelete(ipp); }
};
using Ipp = std::unique_ptr<ipp_t, IppDeleter>;

// The attributes each request asks for, which are the only ones JobsOf reads.
const char* const kJobAttributes[] = {"job-id", "job-state", "job-state-reasons",
                                      "job-printer-state-reasons", "job-printer-state-message"};

// Maps IPP job-state values; any value not listed gives Unknown.
WatchedJobState StateOf(int state) {
    switch (state) {
    case IPP_JSTATE_PENDING:
        return WatchedJobState::Waiting;
    case IPP_JSTATE_HELD:
        return WatchedJobState::Held;
    case IPP_JSTATE_PROCESSING:
        return WatchedJobState::Printing;
    case IPP_JSTATE_STOPPED:
        return WatchedJobState::Stopped;
    case IPP_JSTATE_CANCELED:
        return WatchedJobState::Cancelled;
    case IPP_JSTATE_ABORTED:
        return WatchedJobState::Aborted;
    case IPP_JSTATE_COMPLETED:
        return WatchedJobState::Completed;
    default:
        return WatchedJobState::Unknown;
    }
}

// Sends a request on the default connection; raises PrintSystemError when the server cannot be
// reached at all. A response with an error status is given as it is.
Ipp Send(ipp_t* request, const std::string& what) {
    // cupsDoRequest takes ownership of the request and frees it, so callers never delete it.
    Ipp response(cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/"));
    // Only statuses from service-unavailable upward count as an unreachable server. A lower error,
    // such as not-found, returns a null response without raising.
    if (!response && cupsLastError() >= IPP_STATUS_ERROR_SERVICE_UNAVAILABLE) {
        throw PrintSystemError("Não foi possível consultar " + what +
                               " no CUPS: " + cupsLastErrorString());
    }
    return response;
}

void AddCommon(ipp_t* request) {
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 cupsUser());
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  static_cast<int>(std::size(kJobAttributes)), nullptr, kJobAttributes);
}

// The jobs of a response, by number: the job groups, each ended by a separator.
std::map<int, WatchedJobLook> JobsOf(ipp_t* response) {
    std::map<int, WatchedJobLook> jobs;
    // An id of 0 means no job-id has been seen in the current group, so a group without one is
    // dropped.
    int id = 0;
    WatchedJobLook look;
    const auto flush = [&] {
        if (id != 0) {
            jobs[id] = look;
        }
        id = 0;
        look = WatchedJobLook{};
    };
    for (ipp_attribute_t* attribute = ippFirstAttribute(response); attribute != nullptr;
         attribute = ippNextAttribute(response)) {
        // Attributes outside a job group, or without a name (the separators), end the current
        // group. Operation attributes ahead of the first job group flush nothing, since id is
        // still 0.
        if (ippGetGroupTag(attribute) != IPP_TAG_JOB || ippGetName(attribute) == nullptr) {
            flush();
            continue;
        }
        const std::string name = ippGetName(attribute);
        if (name == "job-id") {
            id = ippGetInteger(attribute, 0);
        } else if (name == "job-state") {
            look.state = StateOf(ippGetInteger(attribute, 0));
        } else if (name == "job-state-reasons" || name == "job-printer-state-reasons") {
            for (int i = 0; i < ippGetCount(attribute); ++i) {
                const char* reason = ippGetString(attribute, i, nullptr);
                if (reason != nullptr && std::string(reason) != "none") {
                    look.reasons.emplace_back(reason);
                }
            }
        } else if (name == "job-printer-state-message") {
            const char* message = ippGetString(attribute, 0, nullptr);
            look.message = message != nullptr ? message : "";
        }
    }
    // The last job group has no trailing separator, so it is stored here.
    flush();
    return jobs;
}

std::string PrinterUri(const std::string& printer) {
    char uri[HTTP_MAX_URI];
    // HTTP_URI_CODING_ALL percent-encodes the printer name, so a blank in it becomes %20 in the
    // path.
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0,
                     "/printers/%s", printer.c_str());
    return uri;
}

// The printer's jobs not yet done. A printer the server no longer has has none.
std::map<int, WatchedJobLook> ActiveJobs(const std::string& printer) {
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOBS);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                 PrinterUri(printer).c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr,
                 "not-completed");
    AddCommon(request);
    const Ipp response = Send(request, "a fila da impressora " + printer);
    // Any status above the successful range gives an empty map. For a printer the server no longer
    // has, every job then falls through to OneJob.
    if (!response || ippGetStatusCode(response.get()) > IPP_STATUS_OK_EVENTS_COMPLETE) {
        return {};
    }
    return JobsOf(response.get());
}

// One job as the server keeps it; Unknown when it does not know the job (any more).
WatchedJobLook OneJob(int id) {
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    const std::string uri = "ipp://localhost/jobs/" + std::to_string(id);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.c_str());
    AddCommon(request);
    const Ipp response = Send(request, "o trabalho " + std::to_string(id));
    if (!response || ippGetStatusCode(response.get()) > IPP_STATUS_OK_EVENTS_COMPLETE) {
        return {};
    }
    const auto jobs = JobsOf(response.get());
    const auto found = jobs.find(id);
    // A response that lacks this job's number gives Unknown.
    return found != jobs.end() ? found->second : WatchedJobLook{};
}

} // namespace

bool CupsPrintJobWatch::CanFollow(const WatchedJob& job) const {
    // A job needs a positive number and a printer name. Jobs without them come back Unknown from
    // LookQueueByQueue without any request.
    return job.id > 0 && !job.printer.empty();
}

std::vector<WatchedJobLook> CupsPrintJobWatch::Look(const std::vector<WatchedJob>& jobs) {
    return LookQueueByQueue(*this, jobs, ActiveJobs,
                            [](const std::map<int, WatchedJobLook>& active, const WatchedJob& job) {
                                const auto found = active.find(job.id);
                                // Each job not among the active ones costs one more request.
                                return found != active.end() ? found->second : OneJob(job.id);
                            });
}
