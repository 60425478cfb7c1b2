#include "os/linux/LibuuidGuidGenerator.h"
#include "platform/SystemServices.h"
#include "platform/linux/CupsPrintJobWatch.h"
#include "platform/linux/CupsPrintSystem.h"
#include "platform/linux/PosixProgramLauncher.h"
#include "platform/linux/ProcProcessTable.h"
#include "platform/linux/ThreadSleeper.h"
#include "platform/linux/X11WindowCloser.h"

SystemServices::Parts SystemServices::MakeParts() {
    Parts parts;
    parts.printers = std::make_unique<CupsPrintSystem>();
    parts.launcher = std::make_unique<PosixProgramLauncher>();
    parts.windows = std::make_unique<X11WindowCloser>();
    parts.processes = std::make_unique<ProcProcessTable>();
    parts.waits = std::make_unique<ThreadSleeper>();
    parts.guids = std::make_unique<LibuuidGuidGenerator>();
    // The agent submits each job to CUPS itself, so it has the job's number.
    parts.jobWatch = std::make_unique<CupsPrintJobWatch>();
    // No SumatraPDF.exe runs here: a working folder without one prints through CUPS, unscaled.
    parts.sumatraCounterpart = true;
    return parts;
}
