// A stand-in for SumatraPDF in the end-to-end test: it prints nothing, it only records how it was
// started. Each start appends one record to the file named by AGENT_SUMATRA_RECORD, or else to the
// file beside the program named after it with ".record" added ("SumatraPDF.exe.record"):
//   command-line: <GetCommandLineW(), UTF-8>\n
//   folder: <the current directory, UTF-8>\n
// The record goes out in one append, so records of starts that overlap do not interleave. A
// program of the GUI subsystem, as SumatraPDF is: no console comes up when it is started hidden.
// With AGENT_SUMATRA_END_SESSION set it then plays the session's end, as Windows asks at log-off:
// it sends WM_QUERYENDSESSION to the agent's main window and appends its answer:
//   query-end-session: <the answer: 1 lets the session end, 0 holds it off>\n
#include "platform/windows/RunningProgram.h"

#include <string>
#include <windows.h>

namespace {

std::string Utf8(const std::wstring& wide) {
    if (wide.empty()) {
        return {};
    }
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), size,
                        nullptr, nullptr);
    return utf8;
}

std::wstring CurrentDirectory() {
    const DWORD size = GetCurrentDirectoryW(0, nullptr);
    std::wstring folder(size, L'\0');
    const DWORD length = GetCurrentDirectoryW(size, folder.data());
    folder.resize(length < size ? length : 0);
    return folder;
}

bool Append(const std::wstring& path, const std::string& text) {
    HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    DWORD written = 0;
    const BOOL ok =
        WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
    return ok && written == text.size();
}

std::wstring RecordPath() {
    const DWORD size = GetEnvironmentVariableW(L"AGENT_SUMATRA_RECORD", nullptr, 0);
    if (size > 1) {
        std::wstring path(size, L'\0');
        const DWORD length = GetEnvironmentVariableW(L"AGENT_SUMATRA_RECORD", path.data(), size);
        path.resize(length);
        return path;
    }
    return RunningProgram().wstring() + L".record";
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    const std::string record =
        "command-line: " + Utf8(GetCommandLineW()) + "\nfolder: " + Utf8(CurrentDirectory()) + "\n";
    if (!Append(RecordPath(), record)) {
        return 1;
    }
    if (GetEnvironmentVariableW(L"AGENT_SUMATRA_END_SESSION", nullptr, 0) == 0) {
        return 0;
    }
    HWND agent = FindWindowW(L"ServidorImpressaoTForm1", nullptr);
    DWORD_PTR answer = 1;
    if (agent == nullptr || SendMessageTimeoutW(agent, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF,
                                                SMTO_NORMAL, 60000, &answer) == 0) {
        return Append(RecordPath(), "query-end-session: not answered\n") ? 2 : 1;
    }
    return Append(RecordPath(), "query-end-session: " + std::to_string(answer) + "\n") ? 0 : 1;
}
