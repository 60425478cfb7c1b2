// A stand-in for SumatraPDF in the end-to-end test: it records how it was started and, when asked,
// prints the document the way a slow viewer would. Each start appends one record to the file
// named by AGENT_SUMATRA_RECORD, or else to the file beside the program named after it with
// ".record" added ("SumatraPDF.exe.record"):
//   command-line: <GetCommandLineW(), UTF-8>\n
//   folder: <the current directory, UTF-8>\n
//   print-to: <the printer after -print-to, or "(default)" for -print-to-default>\n
// The record goes out in one append, so records of starts that overlap do not interleave. A
// program of the GUI subsystem, as SumatraPDF is: no console comes up when it is started hidden.
// With AGENT_SUMATRA_PRINT_AFTER_MS=N it then waits N ms, as a viewer that starts slowly, reads
// the default printer, prints the document (its last argument) through the spooler on the
// printer it was told, or on that default, and appends:
//   printed: <the document's file name> told=<printer told, or empty> default=<default read>
//     on=<the printer it printed on>\n   (one line; "print failed: ..." when the spooler refused)
// With AGENT_SUMATRA_END_SESSION set it then plays the session's end, as Windows asks at log-off:
// it sends WM_QUERYENDSESSION to the agent's main window and appends its answer:
//   query-end-session: <the answer: 1 lets the session end, 0 holds it off>\n
#include "os/windows/RunningProgram.h"

#include <optional>
#include <string>
#include <vector>
#include <windows.h>
// After windows.h, which they need.
#include <shellapi.h>
#include <winspool.h>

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

std::optional<std::wstring> Environment(const wchar_t* name) {
    const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
    if (size == 0) {
        return std::nullopt;
    }
    std::wstring value(size, L'\0');
    value.resize(GetEnvironmentVariableW(name, value.data(), size));
    return value;
}

std::wstring RecordPath() {
    const auto path = Environment(L"AGENT_SUMATRA_RECORD");
    return path && !path->empty() ? *path : RunningProgram().wstring() + L".record";
}

// The arguments after the program's name, as SumatraPDF reads them.
std::vector<std::wstring> Arguments() {
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::wstring> read;
    for (int i = 1; arguments != nullptr && i < count; ++i) {
        read.emplace_back(arguments[i]);
    }
    LocalFree(arguments);
    return read;
}

std::wstring DefaultPrinter() {
    DWORD length = 0;
    GetDefaultPrinterW(nullptr, &length);
    std::wstring name(length, L'\0');
    if (length == 0 || !GetDefaultPrinterW(name.data(), &length)) {
        return {};
    }
    name.resize(length > 0 ? length - 1 : 0);
    return name;
}

std::string ReadWhole(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return {};
    }
    std::string bytes;
    char buffer[65536];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0) {
        bytes.append(buffer, read);
    }
    CloseHandle(file);
    return bytes;
}

// The document's bytes to the printer as they are, as one spooler job; the error, or empty.
std::string PrintRaw(const std::wstring& printer, const std::wstring& document) {
    const std::string bytes = ReadWhole(document);
    HANDLE handle = nullptr;
    if (bytes.empty() || !OpenPrinterW(const_cast<LPWSTR>(printer.c_str()), &handle, nullptr)) {
        return bytes.empty() ? "the document could not be read" : "OpenPrinterW failed";
    }
    std::wstring name = document.substr(document.find_last_of(L"\\/") + 1);
    wchar_t raw[] = L"RAW";
    DOC_INFO_1W info{name.data(), nullptr, raw};
    DWORD written = 0;
    const bool ok = StartDocPrinterW(handle, 1, reinterpret_cast<LPBYTE>(&info)) != 0 &&
                    StartPagePrinter(handle) &&
                    WritePrinter(handle, const_cast<char*>(bytes.data()),
                                 static_cast<DWORD>(bytes.size()), &written) &&
                    written == bytes.size() && EndPagePrinter(handle) && EndDocPrinter(handle);
    ClosePrinter(handle);
    return ok ? "" : "the spooler refused the job (" + std::to_string(GetLastError()) + ")";
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    const std::vector<std::wstring> arguments = Arguments();
    std::optional<std::wstring> told;
    for (std::size_t i = 0; i + 1 < arguments.size(); ++i) {
        if (arguments[i] == L"-print-to") {
            told = arguments[i + 1];
        }
    }
    const std::string record = "command-line: " + Utf8(GetCommandLineW()) +
                               "\nfolder: " + Utf8(CurrentDirectory()) +
                               "\nprint-to: " + (told ? Utf8(*told) : "(default)") + "\n";
    if (!Append(RecordPath(), record)) {
        return 1;
    }
    if (const auto after = Environment(L"AGENT_SUMATRA_PRINT_AFTER_MS");
        after && !arguments.empty()) {
        Sleep(static_cast<DWORD>(std::stoul(*after)));
        const std::wstring byDefault = DefaultPrinter();
        const std::wstring printer = told ? *told : byDefault;
        const std::wstring& document = arguments.back();
        const std::string failure = PrintRaw(printer, document);
        const std::string name = Utf8(document.substr(document.find_last_of(L"\\/") + 1));
        Append(RecordPath(), failure.empty()
                                 ? "printed: " + name + " told=" + (told ? Utf8(*told) : "") +
                                       " default=" + Utf8(byDefault) + " on=" + Utf8(printer) + "\n"
                                 : "print failed: " + name + ": " + failure + "\n");
    }
    if (!Environment(L"AGENT_SUMATRA_END_SESSION")) {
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
