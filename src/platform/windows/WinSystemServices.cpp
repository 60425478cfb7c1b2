#include "platform/SystemServices.h"
#include "platform/windows/CoCreateGuidGenerator.h"
#include "platform/windows/ShellProgramLauncher.h"
#include "platform/windows/ToolhelpProcessTable.h"
#include "platform/windows/WinPrintJobWatch.h"
#include "platform/windows/WinPrintSystem.h"
#include "platform/windows/WinSleeper.h"
#include "platform/windows/WinWindowCloser.h"

struct SystemServices::Parts {
    WinPrintSystem printers;
    ShellProgramLauncher launcher;
    WinWindowCloser windows;
    ToolhelpProcessTable processes;
    WinSleeper waits;
    SteadyClock time;
    CoCreateGuidGenerator guids;
    WinPrintJobWatch jobs;
};

SystemServices::SystemServices() : m_parts(std::make_unique<Parts>()) {}
SystemServices::~SystemServices() = default;

PrintSystem& SystemServices::Printers() {
    return m_parts->printers;
}
ProgramLauncher& SystemServices::Launcher() {
    return m_parts->launcher;
}
WindowCloser& SystemServices::Windows() {
    return m_parts->windows;
}
ProcessTable& SystemServices::Processes() {
    return m_parts->processes;
}
Sleeper& SystemServices::Waits() {
    return m_parts->waits;
}
const Clock& SystemServices::Time() const {
    return m_parts->time;
}
GuidGenerator& SystemServices::Guids() {
    return m_parts->guids;
}
// The PDF program submits each job: it is looked for by its document's name.
PrintJobWatch* SystemServices::JobWatch() {
    return &m_parts->jobs;
}

// SumatraPDF.exe is started from the working folder as on any Windows workstation; without it the
// job fails as the program missing.
bool SystemServices::SumatraCounterpart() const {
    return false;
}
