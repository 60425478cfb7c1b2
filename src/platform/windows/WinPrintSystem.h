#pragma once

#include "platform/PrintSystem.h"

// The printers of the Windows spooler: EnumPrintersW (local printers and connections),
// GetDefaultPrinterW/SetDefaultPrinterW, and the shell's "print" action on the document.
class WinPrintSystem : public PrintSystem {
public:
    std::vector<std::string> PrinterNames() const override;
    std::string DefaultPrinter() const override;
    void SetDefaultPrinter(const std::string& name) override;
    void PrintFile(const std::string& documentPath) override;
    // Windows' "print" action has no scaling choice: as PrintFile.
    void PrintFileUnscaled(const std::string& documentPath) override;
};
