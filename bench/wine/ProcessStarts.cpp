// Starts itself as a child the given number of times and counts the starts that fail
// (CreateProcessW refused) and the children that end with a status other than 0: how often Wine
// fails to start a process. Prints "FAILED failed of STARTS" last.
// Usage: process-starts.exe STARTS
#include <cstdio>
#include <cwchar>
#include <string>
#include <windows.h>

int wmain(int argc, wchar_t** argv) {
    if (argc == 2 && std::wstring(argv[1]) == L"child") {
        return 0;
    }
    const int starts = argc == 2 ? _wtoi(argv[1]) : 0;
    if (starts <= 0) {
        std::fprintf(stderr, "usage: process-starts.exe STARTS\n");
        return 2;
    }
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    int failed = 0;
    for (int i = 0; i < starts; ++i) {
        std::wstring command = L"\"" + std::wstring(self) + L"\" child";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        if (!CreateProcessW(self, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                            &startup, &process)) {
            std::printf("start %d: CreateProcessW failed with error %lu\n", i, GetLastError());
            ++failed;
            continue;
        }
        WaitForSingleObject(process.hProcess, 60000);
        DWORD status = 1;
        GetExitCodeProcess(process.hProcess, &status);
        if (status != 0) {
            std::printf("start %d: the child ended with status %lu\n", i, status);
            ++failed;
        }
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    std::printf("%d failed of %d\n", failed, starts);
    return failed == 0 ? 0 : 1;
}
