#pragma once

#include "platform/PrintJobWatch.h"

#include <string>
#include <string_view>

// Looks at jobs in the Windows spooler's queues. Another program (the PDF viewer) submits each
// document, so a job is found by its document's name in its printer's queue (EnumJobsW): the
// queued name's last path component, compared without regard to case; the newest such job
// when there are several. The spooler removes a job once printed: a job no longer queued is
// Unknown.
class WinPrintJobWatch : public PrintJobWatch {
public:
    bool CanFollow(const WatchedJob& job) const override;
    std::vector<WatchedJobLook> Look(const std::vector<WatchedJob>& jobs) override;
};

// What the spooler's status bits say of a job (JOB_STATUS_*) and its printer (PRINTER_STATUS_*),
// in IPP's names, with the driver's own status text as the words.
WatchedJobLook SpoolerLook(unsigned long jobStatus, unsigned long printerStatus,
                           const std::string& statusText);

// Whether the document name a queued job carries (a path, or a bare name) names the document.
bool QueuedDocumentIs(std::wstring_view queuedName, std::string_view documentName);
