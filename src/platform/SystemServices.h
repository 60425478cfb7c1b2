#pragma once

#include "os/GuidGenerator.h"
#include "platform/Clock.h"
#include "platform/PrintJobWatch.h"
#include "platform/PrintSystem.h"
#include "platform/ProcessTable.h"
#include "platform/ProgramLauncher.h"
#include "platform/Sleeper.h"
#include "platform/WindowCloser.h"

#include <memory>

// The operating system's services a running agent uses, the platform's own (one source file
// each): what the poll cycle prints and waits with, and what names the published printers.
class SystemServices {
public:
    SystemServices();
    SystemServices(const SystemServices&) = delete;
    SystemServices& operator=(const SystemServices&) = delete;
    ~SystemServices();

    PrintSystem& Printers();
    ProgramLauncher& Launcher();
    WindowCloser& Windows();
    ProcessTable& Processes();
    Sleeper& Waits();
    const Clock& Time() const;
    GuidGenerator& Guids();
    // Where the jobs handed over are looked for afterwards; none where they cannot be followed.
    PrintJobWatch* JobWatch();
    // Whether a working folder without SumatraPDF.exe prints through the print system instead
    // (Linux, where no such program runs) or fails as the program missing (Windows).
    bool SumatraCounterpart() const;

private:
    // The platform's services, which its own source file makes; the accessors above read them.
    struct Parts {
        std::unique_ptr<PrintSystem> printers;
        std::unique_ptr<ProgramLauncher> launcher;
        std::unique_ptr<WindowCloser> windows;
        std::unique_ptr<ProcessTable> processes;
        std::unique_ptr<Sleeper> waits;
        std::unique_ptr<GuidGenerator> guids;
        std::unique_ptr<PrintJobWatch> jobWatch; // none where jobs cannot be followed
        bool sumatraCounterpart = false;
    };
    static Parts MakeParts();

    Parts m_parts;
    SteadyClock m_time;
};
