/*
 * Opens each printer, reads its status and level 2 job list, and picks the watched job out of that
 * list by the document name it carries. Look hands ReadQueue and a per-job matcher to
 * LookQueueByQueue; the matcher takes the matching job with the highest JobId and turns its status
 * bits, together with the printer's, into a state and IPP-named reasons through SpoolerLook.
 */
#include "platform/windows/WinPrintJobWatch.h"

#include "os/windows/Wide.h"
#include "platform/PrintSystem.h"

#include <map>
#include <memory>
#include <vector>
#include <windows.h>
// After windows.h, which it needs.
#include <winspool.h>

namespace {

// A deleter, so that the printer handle is closed on every return from ReadQueue and on a throw.
struct PrinterCloser {
    void operator()(HANDLE printer) const { ClosePrinter(printer); }
};
using PrinterHandle = std::unique_ptr<void, PrinterCloser>;

struct Bit {
    unsigned long mask;
    const char* reason;
};

// Several job bits share "other-error"; AddReasons keeps one copy of each name.
constexpr Bit kJobReasons[] = {
    {JOB_STATUS_PAPEROUT, "media-empty-error"}, {JOB_STATUS_OFFLINE, "offline-report"},
    {JOB_STATUS_ERROR, "other-error"},          {JOB_STATUS_USER_INTERVENTION, "other-error"},
    {JOB_STATUS_BLOCKED_DEVQ, "other-error"},
};

constexpr Bit kPrinterReasons[] = {
    {PRINTER_STATUS_PAPER_OUT, "media-empty-error"},
    {PRINTER_STATUS_PAPER_JAM, "media-jam-error"},
    {PRINTER_STATUS_DOOR_OPEN, "door-open-error"},
    {PRINTER_STATUS_NO_TONER, "toner-empty-error"},
    {PRINTER_STATUS_OFFLINE, "offline-report"},
    {PRINTER_STATUS_NOT_AVAILABLE, "offline-report"},
    {PRINTER_STATUS_SERVER_UNKNOWN, "offline-report"},
    {PRINTER_STATUS_PAUSED, "paused"},
    {PRINTER_STATUS_PAPER_PROBLEM, "other-error"},
    {PRINTER_STATUS_OUTPUT_BIN_FULL, "other-error"},
    {PRINTER_STATUS_USER_INTERVENTION, "other-error"},
    {PRINTER_STATUS_ERROR, "other-error"},
};

// Walks the table in order and appends each reason whose bit is set, once only; for example
// printer status PAPER_OUT|OFFLINE|NOT_AVAILABLE gives "media-empty-error" then a single
// "offline-report". SpoolerLook adds job reasons first, so a printer bit with a name already
// present is not added again.
template <std::size_t N>
void AddReasons(const Bit (&bits)[N], unsigned long status, std::vector<std::string>& reasons) {
    for (const Bit& bit : bits) {
        if ((status & bit.mask) != 0) {
            const std::string reason = bit.reason;
            bool known = false;
            for (const std::string& present : reasons) {
                known = known || present == reason;
            }
            if (!known) {
                reasons.push_back(reason);
            }
        }
    }
}

// The order of the tests sets precedence: DELETING|PRINTED gives Cancelled, and PAUSED|PRINTING
// gives Held; a status with none of the tested bits is Waiting.
WatchedJobState JobState(unsigned long status) {
    if ((status & (JOB_STATUS_DELETING | JOB_STATUS_DELETED)) != 0) {
        return WatchedJobState::Cancelled;
    }
    if ((status & (JOB_STATUS_PRINTED | JOB_STATUS_COMPLETE)) != 0) {
        return WatchedJobState::Completed;
    }
    if ((status & JOB_STATUS_PAUSED) != 0) {
        return WatchedJobState::Held;
    }
    if ((status & JOB_STATUS_BLOCKED_DEVQ) != 0) {
        return WatchedJobState::Stopped;
    }
    if ((status & (JOB_STATUS_PRINTING | JOB_STATUS_SPOOLING)) != 0) {
        return WatchedJobState::Printing;
    }
    return WatchedJobState::Waiting;
}

// Only A to Z are folded; every other character must match exactly.
wchar_t AsciiLower(wchar_t c) {
    return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}

// One printer's queue: its status and its jobs as the spooler lists them. Empty for a printer
// the spooler does not have (any more).
struct Queue {
    unsigned long status = 0;
    // EnumJobsW fills this with the JOB_INFO_2W array followed by the strings its members point
    // to, so those pointers are valid only while this buffer lives and is not resized.
    std::vector<BYTE> buffer;
    DWORD count = 0;

    const JOB_INFO_2W* Jobs() const { return reinterpret_cast<const JOB_INFO_2W*>(buffer.data()); }
};

Queue ReadQueue(const std::string& printer) {
    Queue queue;
    HANDLE raw = nullptr;
    std::wstring name = WideFromUtf8(printer);
    // OpenPrinterW takes a non-const name, hence the local copy; a printer that cannot be opened
    // gives an empty queue with status 0.
    if (!OpenPrinterW(name.data(), &raw, nullptr)) {
        return queue;
    }
    const PrinterHandle handle(raw);
    DWORD needed = 0;
    // The first call has no buffer and only reports the size needed; if the second call fails,
    // status stays 0.
    GetPrinterW(raw, 2, nullptr, 0, &needed);
    if (needed > 0) {
        std::vector<BYTE> info(needed);
        if (GetPrinterW(raw, 2, info.data(), needed, &needed)) {
            queue.status = reinterpret_cast<const PRINTER_INFO_2W*>(info.data())->Status;
        }
    }
    needed = 0;
    DWORD count = 0;
    // The largest number of jobs asked for, starting from the first job in the queue.
    constexpr DWORD kAllJobs = 0xFFFF;
    EnumJobsW(raw, 0, kAllJobs, 2, nullptr, 0, &needed, &count);
    // A needed size of zero means there are no jobs to read, so the queue is returned with an
    // empty list.
    if (needed == 0) {
        return queue;
    }
    queue.buffer.resize(needed);
    if (!EnumJobsW(raw, 0, kAllJobs, 2, queue.buffer.data(), needed, &needed, &queue.count)) {
        // Unlike a printer that cannot be opened, a failed job read throws.
        throw PrintSystemError("Não foi possível consultar a fila da impressora " + printer + ": " +
                               WindowsErrorText(GetLastError()));
    }
    return queue;
}

} // namespace

WatchedJobLook SpoolerLook(unsigned long jobStatus, unsigned long printerStatus,
                           const std::string& statusText) {
    WatchedJobLook look;
    look.state = JobState(jobStatus);
    AddReasons(kJobReasons, jobStatus, look.reasons);
    AddReasons(kPrinterReasons, printerStatus, look.reasons);
    look.message = statusText;
    return look;
}

// Compares the last path component of the queued name with the document name; for example
// "C:\Docs\Report.PDF" matches "report.pdf", while an empty document name matches nothing.
bool QueuedDocumentIs(std::wstring_view queuedName, std::string_view documentName) {
    const auto separator = queuedName.find_last_of(L"\\/");
    const std::wstring_view last =
        separator == std::wstring_view::npos ? queuedName : queuedName.substr(separator + 1);
    const std::wstring wanted = WideFromUtf8(documentName);
    // The lengths are compared in UTF-16 units before any character is looked at.
    if (last.size() != wanted.size() || wanted.empty()) {
        return false;
    }
    for (std::size_t i = 0; i < last.size(); ++i) {
        if (AsciiLower(last[i]) != AsciiLower(wanted[i])) {
            return false;
        }
    }
    return true;
}

bool WinPrintJobWatch::CanFollow(const WatchedJob& job) const {
    // Both fields are needed, since jobs are found by document name within a named printer's
    // queue.
    return !job.printer.empty() && !job.documentName.empty();
}

std::vector<WatchedJobLook> WinPrintJobWatch::Look(const std::vector<WatchedJob>& jobs) {
    return LookQueueByQueue(*this, jobs, ReadQueue, [](const Queue& queue, const WatchedJob& job) {
        const JOB_INFO_2W* newest = nullptr;
        for (DWORD i = 0; i < queue.count; ++i) {
            const JOB_INFO_2W& queued = queue.Jobs()[i];
            // Queued jobs without a document name are skipped; among the matches, the highest
            // JobId wins.
            if (queued.pDocument != nullptr &&
                QueuedDocumentIs(queued.pDocument, job.documentName) &&
                (newest == nullptr || queued.JobId > newest->JobId)) {
                newest = &queued;
            }
        }
        if (newest == nullptr) {
            // No match gives a default-constructed look.
            return WatchedJobLook{};
        }
        return SpoolerLook(newest->Status, queue.status,
                           newest->pStatus != nullptr ? Utf8FromWide(newest->pStatus)
                                                      : std::string());
    });
}
