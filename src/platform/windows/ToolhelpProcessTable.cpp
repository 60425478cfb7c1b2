/*
 * Lists processes from a toolhelp snapshot as pid and UTF-8 image name, and ends a process by pid.
 */
#include "platform/windows/ToolhelpProcessTable.h"

#include "os/windows/Wide.h"

#include <windows.h>
// After windows.h, which it needs.
#include <tlhelp32.h>

std::optional<std::vector<ProcessTable::Entry>> ToolhelpProcessTable::Snapshot() const {
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) {
        // No list at all is returned when the snapshot cannot be taken.
        return std::nullopt;
    }
    std::vector<Entry> entries;
    PROCESSENTRY32W entry{};
    // Process32FirstW fails unless dwSize is set first.
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more;
         more = Process32NextW(snapshot, &entry)) {
        entries.push_back({static_cast<int>(entry.th32ProcessID), Utf8FromWide(entry.szExeFile)});
    }
    CloseHandle(snapshot);
    return entries;
}

bool ToolhelpProcessTable::Terminate(int pid) {
    const HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(pid));
    if (process == nullptr) {
        // False when the process cannot be opened for termination; the process is ended with exit
        // code 0.
        return false;
    }
    const bool ended = TerminateProcess(process, 0) != 0;
    CloseHandle(process);
    return ended;
}
