/*
 * Hands out the platform's services, all made once by MakeParts at construction. Each accessor
 * except JobWatch dereferences its part, so those parts must not be null; JobWatch may return
 * null. The clock is a SteadyClock held by value.
 */
#include "platform/SystemServices.h"

SystemServices::SystemServices() : m_parts(MakeParts()) {}
SystemServices::~SystemServices() = default;

PrintSystem& SystemServices::Printers() {
    return *m_parts.printers;
}
ProgramLauncher& SystemServices::Launcher() {
    return *m_parts.launcher;
}
WindowCloser& SystemServices::Windows() {
    return *m_parts.windows;
}
ProcessTable& SystemServices::Processes() {
    return *m_parts.processes;
}
Sleeper& SystemServices::Waits() {
    return *m_parts.waits;
}
const Clock& SystemServices::Time() const {
    return m_time;
}
GuidGenerator& SystemServices::Guids() {
    return *m_parts.guids;
}
PrintJobWatch* SystemServices::JobWatch() {
    return m_parts.jobWatch.get();
}
bool SystemServices::SumatraCounterpart() const {
    return m_parts.sumatraCounterpart;
}
