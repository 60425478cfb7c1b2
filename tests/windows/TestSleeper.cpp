// A program that only waits, started by the Windows platform tests under other names (Acrobat.exe,
// AcroRd32.exe, SumatraPDF.exe) so that the process table has something real to find and end.
// Given "--parent=PID" anywhere on its command line, it ends as soon as that process does, so that
// a copy the test failed to end never outlives the test (and never holds its output open).
// Given "--hold-lock=NAME" (NAME up to the next blank), it holds the computer's lock of that name
// while it waits, as the agent holds its own.
#include "os/ComputerLock.h"

#include <cwchar>
#include <optional>
#include <string>
#include <windows.h>

namespace {

// The ASCII name after "--hold-lock=", or nothing.
std::optional<std::string> LockToHold() {
    const wchar_t* option = std::wcsstr(GetCommandLineW(), L"--hold-lock=");
    if (option == nullptr) {
        return std::nullopt;
    }
    std::string name;
    for (const wchar_t* c = option + 12; *c != L'\0' && *c != L' '; ++c) {
        name.push_back(static_cast<char>(*c));
    }
    return name;
}

} // namespace

int main() {
    std::optional<ComputerLock> lock;
    if (const auto name = LockToHold()) {
        ComputerLock::Outcome outcome = ComputerLock::Outcome::Unavailable;
        std::string reason;
        lock = ComputerLock::Take(*name, outcome, reason);
        if (!lock) {
            return 3;
        }
    }
    const DWORD limitMs = 120000;
    const wchar_t* parent = std::wcsstr(GetCommandLineW(), L"--parent=");
    if (parent != nullptr) {
        const auto pid = static_cast<DWORD>(std::wcstoul(parent + 9, nullptr, 10));
        if (const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid)) {
            WaitForSingleObject(process, limitMs);
            CloseHandle(process);
            return 0;
        }
    }
    Sleep(limitMs);
    return 0;
}
