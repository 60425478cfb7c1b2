#pragma once

#include "platform/PrintJobWatch.h"
#include "printing/PrintJobFollower.h"

#include <chrono>
#include <string>

// Why a job did not come out, in Portuguese for the common causes (out of paper, jammed, a door
// open, the printer off or out of reach, toner or ink out, the filter failed, cancelled at the
// printer or at the queue); otherwise in the print system's own words, or what its state says.
// A cancelled job is told as cancelled, whatever its printer's state.
std::string JobTroubleReason(const WatchedJobLook& look);

// The notice's and the log line's text: the printer, the job's GUID and the reason, on one line.
// A stuck job's text says for how long it has been stuck at least (stuckFor).
std::string JobTroubleMessage(const JobTrouble& trouble, std::chrono::milliseconds stuckFor);
