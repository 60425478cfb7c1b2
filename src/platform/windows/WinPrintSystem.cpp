#include "platform/windows/WinPrintSystem.h"

#include "common/WindowsArgument.h"
#include "os/windows/Wide.h"

#include <windows.h>
// After windows.h, which they need.
#include <shellapi.h>
#include <winspool.h>

// <winspool.h> names the wide or narrow function through a macro of the same name as ours.
#undef SetDefaultPrinter

std::vector<std::string> WinPrintSystem::PrinterNames() const {
    const DWORD flags = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
    DWORD needed = 0;
    DWORD count = 0;
    EnumPrintersW(flags, nullptr, 4, nullptr, 0, &needed, &count);
    std::vector<BYTE> buffer(needed);
    if (needed == 0 || !EnumPrintersW(flags, nullptr, 4, buffer.data(), needed, &needed, &count)) {
        if (needed == 0) {
            return {};
        }
        throw PrintSystemError("Não foi possível consultar as impressoras: " +
                               WindowsErrorText(GetLastError()));
    }
    const auto* printers = reinterpret_cast<const PRINTER_INFO_4W*>(buffer.data());
    std::vector<std::string> names;
    for (DWORD i = 0; i < count; ++i) {
        names.push_back(Utf8FromWide(printers[i].pPrinterName));
    }
    return names;
}

std::string WinPrintSystem::DefaultPrinter() const {
    DWORD length = 0;
    GetDefaultPrinterW(nullptr, &length);
    if (length == 0) {
        return {};
    }
    std::wstring name(length, L'\0');
    if (!GetDefaultPrinterW(name.data(), &length)) {
        return {};
    }
    name.resize(length > 0 ? length - 1 : 0); // without the terminating NUL
    return Utf8FromWide(name);
}

void WinPrintSystem::SetDefaultPrinter(const std::string& name) {
    if (!SetDefaultPrinterW(WideFromUtf8(name).c_str())) {
        throw PrintSystemError("Não foi possível definir a impressora padrão " + name + ": " +
                               WindowsErrorText(GetLastError()));
    }
}

SubmittedJob WinPrintSystem::PrintFile(const std::string& documentPath,
                                       const std::string& printer) {
    const std::wstring document = WideFromUtf8(documentPath);
    // The return value is above 32 on success; below, an error code.
    INT_PTR result = SE_ERR_NOASSOC;
    if (!printer.empty()) {
        // "printto" hands the printer's name to the program as its own argument.
        result = reinterpret_cast<INT_PTR>(
            ShellExecuteW(nullptr, L"printto", document.c_str(),
                          WideFromUtf8(QuoteWindowsArgument(printer)).c_str(), nullptr, SW_HIDE));
    }
    // A program registered without "printto" prints on the default printer, which the poll
    // cycle has just made the job's.
    if (result == SE_ERR_NOASSOC) {
        result = reinterpret_cast<INT_PTR>(
            ShellExecuteW(nullptr, L"print", document.c_str(), nullptr, nullptr, SW_HIDE));
    }
    if (result <= 32) {
        throw PrintSystemError("Não foi possível imprimir " + documentPath + ": " +
                               WindowsErrorText(static_cast<unsigned long>(result)));
    }
    return {printer.empty() ? DefaultPrinter() : printer, 0};
}

SubmittedJob WinPrintSystem::PrintFileUnscaled(const std::string& documentPath,
                                               const std::string& printer) {
    return PrintFile(documentPath, printer);
}
