#include "platform/SystemServices.h"
#include "platform/linux/CupsPrintJobWatch.h"
#include "platform/linux/CupsPrintSystem.h"
#include "platform/linux/LibuuidGuidGenerator.h"
#include "platform/linux/PosixProgramLauncher.h"
#include "platform/linux/ProcProcessTable.h"
#include "platform/linux/ThreadSleeper.h"
#include "platform/linux/X11WindowCloser.h"

struct SystemServices::Parts {
    CupsPrintSystem printers;
    PosixProgramLauncher launcher;
    X11WindowCloser windows;
    ProcProcessTable processes;
    ThreadSleeper waits;
    SteadyClock time;
    LibuuidGuidGenerator guids;
    CupsPrintJobWatch jobs;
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
// The agent submits each job to CUPS itself, so it has the job's number.
PrintJobWatch* SystemServices::JobWatch() {
    return &m_parts->jobs;
}

// No SumatraPDF.exe runs here: a working folder without one prints through CUPS, unscaled.
bool SystemServices::SumatraCounterpart() const {
    return true;
}
