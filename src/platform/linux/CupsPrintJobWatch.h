#pragma once

#include "platform/PrintJobWatch.h"

// Looks at jobs in the CUPS server that libcups reaches, by their job numbers: for each printer,
// one Get-Jobs request for its jobs not yet done, and one Get-Job-Attributes request for each
// followed job no longer among them (its end: completed, cancelled or aborted). A job the server
// no longer knows is Unknown.
class CupsPrintJobWatch : public PrintJobWatch {
public:
    bool CanFollow(const WatchedJob& job) const override;
    std::vector<WatchedJobLook> Look(const std::vector<WatchedJob>& jobs) override;
};
