#pragma once

#include "os/windows/Wide.h"
#include "support/FileContent.h"

#include <filesystem>
#include <stdexcept>
#include <string>
#include <windows.h>

// What one of the installer's helper programs answered: its exit status and the UTF-16 report it
// wrote for the installer, as UTF-8 (empty when it wrote none).
struct HelperRun {
    DWORD status = 0;
    std::string report;
};

// Runs the helper program with the arguments, as the installer does, waits a minute at most for
// it to end, and reads the report it was to write.
inline HelperRun RunInstallerHelper(const std::wstring& program, const std::wstring& arguments,
                                    const std::filesystem::path& report) {
    std::wstring command = L"\"" + program + L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &process)) {
        throw std::runtime_error("the helper does not start: " + WindowsErrorText(GetLastError()));
    }
    HelperRun run;
    const DWORD waited = WaitForSingleObject(process.hProcess, 60000);
    GetExitCodeProcess(process.hProcess, &run.status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    if (waited != WAIT_OBJECT_0) {
        throw std::runtime_error("the helper did not end within a minute");
    }
    const std::string bytes = ReadFileBytes(report);
    run.report = Utf8FromWide(std::wstring(reinterpret_cast<const wchar_t*>(bytes.data()),
                                           bytes.size() / sizeof(wchar_t)));
    return run;
}
