#include "os/windows/CoCreateGuidGenerator.h"
#include "platform/SystemServices.h"
#include "platform/windows/ShellProgramLauncher.h"
#include "platform/windows/ToolhelpProcessTable.h"
#include "platform/windows/WinPrintJobWatch.h"
#include "platform/windows/WinPrintSystem.h"
#include "platform/windows/WinSleeper.h"
#include "platform/windows/WinWindowCloser.h"

SystemServices::Parts SystemServices::MakeParts() {
    Parts parts;
    parts.printers = std::make_unique<WinPrintSystem>();
    parts.launcher = std::make_unique<ShellProgramLauncher>();
    parts.windows = std::make_unique<WinWindowCloser>();
    parts.processes = std::make_unique<ToolhelpProcessTable>();
    parts.waits = std::make_unique<WinSleeper>();
    parts.guids = std::make_unique<CoCreateGuidGenerator>();
    // The PDF program submits each job: it is looked for by its document's name.
    parts.jobWatch = std::make_unique<WinPrintJobWatch>();
    // SumatraPDF.exe is started from the working folder as on any Windows workstation; without it
    // the job fails as the program missing.
    parts.sumatraCounterpart = false;
    return parts;
}
