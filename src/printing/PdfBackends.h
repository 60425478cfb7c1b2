#pragma once

#include "platform/PrintSystem.h"

#include <optional>
#include <string>

class ProcessTable;
class ProgramLauncher;
class Sleeper;
class WindowCloser;

// The title of Acrobat's main window, closed after each Acrobat printout.
inline constexpr const char* kAcrobatWindowTitle = "Adobe Acrobat DC (32 bits)";
// The image name of Acrobat's processes, ended after each Acrobat printout.
inline constexpr const char* kAcrobatImageName = "Acrobat.exe";

// SumatraPDF's parameter line that prints the document without scaling on the job's printer,
// named to SumatraPDF itself (-print-to), or on the default printer when the job names none
// (-print-to-default). SumatraPDF may read the default printer only seconds after it starts, when
// a later job may have made another printer the default. The printer's name and the path are
// quoted so that each stays one argument, whatever characters the name holds.
std::string SumatraParameterLine(const std::string& documentPath, const std::string& printer);

// Starts SumatraPDF on the document for the printer and returns at once. A program that cannot
// be started raises ProgramLaunchError, so the job is not taken as printed.
void ImprimirSumatra(ProgramLauncher& launcher, const std::string& documentPath,
                     const std::string& programPath, const std::string& printer);

// The SumatraPDF back-end where the platform has a counterpart for a missing program (Linux,
// where no SumatraPDF.exe runs): with programPath naming no file, the document goes to the
// printer (the default when empty) as SumatraPDF's parameter line asks, unscaled; a program that
// is there is started as ImprimirSumatra does. Without a counterpart (printSystem null),
// ImprimirSumatra. Gives the job the print system took; none when a program was started.
std::optional<SubmittedJob> PrintWithSumatraOrItsCounterpart(ProgramLauncher& launcher,
                                                             PrintSystem* printSystem,
                                                             const std::string& documentPath,
                                                             const std::string& programPath,
                                                             const std::string& printer);

// Hands the document to the printer (the default when empty), gives Acrobat 5000 ms, asks its
// window to close and then ends every Acrobat process. A refused document raises
// PrintSystemError before any wait. Gives the job the print system took.
SubmittedJob ImprimirAcrobat(PrintSystem& printSystem, Sleeper& sleeper, WindowCloser& windows,
                             ProcessTable& processes, const std::string& documentPath,
                             const std::string& printer);

// Ends every process whose image name is imageName: its last component (after the last '/', '\'
// or ':') or the whole of it equals imageName, with only the letters a-z taken case-insensitively.
// Returns whether the last matching process was ended; false when none matched or the process
// list could not be taken.
bool FinalizarProcesso(ProcessTable& processes, const std::string& imageName);
