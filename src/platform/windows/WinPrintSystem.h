#pragma once

#include "platform/PrintSystem.h"

// The printers of the Windows spooler: EnumPrintersW (local printers and connections),
// GetDefaultPrinterW/SetDefaultPrinterW, and the shell's "printto" action on the document, which
// names the printer to the PDF program (its "print" action for the default printer, or where the
// program offers no "printto").
class WinPrintSystem : public PrintSystem {
public:
    std::vector<std::string> PrinterNames() const override;
    std::string DefaultPrinter() const override;
    void SetDefaultPrinter(const std::string& name) override;
    // The program registered for the document submits it: the job has no number here.
    SubmittedJob PrintFile(const std::string& documentPath, const std::string& printer) override;
    // Windows' print actions have no scaling choice: as PrintFile.
    SubmittedJob PrintFileUnscaled(const std::string& documentPath,
                                   const std::string& printer) override;
};
