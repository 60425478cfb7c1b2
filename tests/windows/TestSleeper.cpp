// A program that only waits, started by the Windows platform tests under other names (Acrobat.exe,
// AcroRd32.exe, SumatraPDF.exe) so that the process table has something real to find and end.
// Given "--parent=PID" anywhere on its command line, it ends as soon as that process does, so that
// a copy the test failed to end never outlives the test (and never holds its output open).
#include <cwchar>
#include <windows.h>

int main() {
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
