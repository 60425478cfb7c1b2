/*
 * Builds SumatraPDF's parameter line and starts the program. Where a counterpart exists and the
 * program file is missing, the print system prints the document unscaled instead. The Acrobat
 * route prints, waits a fixed time, asks the window to close and ends the processes. Processes are
 * matched by image name, upper-cased in ASCII only.
 */
#include "printing/PdfBackends.h"

#include "common/Utf8Path.h"
#include "common/WindowsArgument.h"
#include "platform/PrintSystem.h"
#include "platform/ProcessTable.h"
#include "platform/ProgramLauncher.h"
#include "platform/Sleeper.h"
#include "platform/WindowCloser.h"

#include <chrono>
#include <filesystem>
#include <system_error>

namespace {

constexpr std::chrono::milliseconds kAcrobatPrintTime{5000};

// Only a-z change: other bytes, UTF-8 sequences included, compare as they are.
std::string AsciiUpper(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return text;
}

std::string LastComponent(const std::string& name) {
    // ':' counts as a separator too, so "C:Acrobat.exe" gives "Acrobat.exe"; a name that ends in a
    // separator gives an empty string.
    const auto separator = name.find_last_of("/\\:");
    return separator == std::string::npos ? name : name.substr(separator + 1);
}

} // namespace

std::string SumatraParameterLine(const std::string& documentPath, const std::string& printer) {
    const std::string destination =
        printer.empty() ? "-print-to-default" : "-print-to " + QuoteWindowsArgument(printer);
    // The path is wrapped in plain quotes; with no printer and the path C:\PDF\a.pdf this gives
    // -print-to-default -print-settings "noscale" "C:\PDF\a.pdf".
    return destination + " -print-settings \"noscale\" \"" + documentPath + "\"";
}

void ImprimirSumatra(ProgramLauncher& launcher, const std::string& documentPath,
                     const std::string& programPath, const std::string& printer) {
    launcher.Start(programPath, SumatraParameterLine(documentPath, printer));
}

std::optional<SubmittedJob> PrintWithSumatraOrItsCounterpart(ProgramLauncher& launcher,
                                                             PrintSystem* printSystem,
                                                             const std::string& documentPath,
                                                             const std::string& programPath,
                                                             const std::string& printer) {
    // The error_code overload of exists does not throw; a path it cannot check counts as missing,
    // so the counterpart prints it.
    std::error_code ignored;
    if (printSystem != nullptr && !std::filesystem::exists(PathFromUtf8(programPath), ignored)) {
        return printSystem->PrintFileUnscaled(documentPath, printer);
    }
    ImprimirSumatra(launcher, documentPath, programPath, printer);
    return std::nullopt;
}

SubmittedJob ImprimirAcrobat(PrintSystem& printSystem, Sleeper& sleeper, WindowCloser& windows,
                             ProcessTable& processes, const std::string& documentPath,
                             const std::string& printer) {
    SubmittedJob job = printSystem.PrintFile(documentPath, printer);
    // A throw from PrintFile skips the wait, the close and the kill.
    sleeper.Sleep(kAcrobatPrintTime);
    // The close request's result is not checked; the processes are ended either way.
    windows.RequestClose(kAcrobatWindowTitle);
    FinalizarProcesso(processes, kAcrobatImageName);
    return job;
}

bool FinalizarProcesso(ProcessTable& processes, const std::string& imageName) {
    const auto snapshot = processes.Snapshot();
    // Without a process list nothing is terminated.
    if (!snapshot) {
        return false;
    }
    const std::string wanted = AsciiUpper(imageName);
    bool result = false;
    for (const auto& entry : *snapshot) {
        // An image name ends at its first NUL, as a fixed-size name buffer would.
        const std::string image = AsciiUpper(entry.imageName.substr(0, entry.imageName.find('\0')));
        // Both sides are upper-cased, so "C:\Program Files\ACROBAT.EXE" matches "Acrobat.exe".
        if (LastComponent(image) == wanted || image == wanted) {
            result = processes.Terminate(entry.pid);
        }
    }
    return result;
}
