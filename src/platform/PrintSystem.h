#pragma once

#include <stdexcept>
#include <string>
#include <vector>

// Raised when the print system refuses a request; the text says what and why.
class PrintSystemError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A document the print system took: the printer that has it, as the print system names it, and
// the job's number there; 0 where the print system gives none (it went through another program).
struct SubmittedJob {
    std::string printer;
    int id = 0;
};

// The computer's printers and the current user's default printer.
class PrintSystem {
public:
    virtual ~PrintSystem() = default;

    // Every installed printer (local ones and connections), in the print system's order.
    virtual std::vector<std::string> PrinterNames() const = 0;

    // The user's default printer; empty when there is none.
    virtual std::string DefaultPrinter() const = 0;

    // Makes the named printer the user's default. Raises PrintSystemError for a name that is not
    // an installed printer, leaving the default as it was.
    virtual void SetDefaultPrinter(const std::string& name) = 0;

    // Submits a document to the named printer, or to the user's default printer when the name is
    // empty (the "print" action on a document), and returns without waiting for the printout.
    // The printer is named to whatever prints the document, so that a program that starts slowly
    // cannot print on a default that has changed meanwhile. Raises PrintSystemError when the
    // printer is not installed, there is no default printer or the document is refused.
    virtual SubmittedJob PrintFile(const std::string& documentPath, const std::string& printer) = 0;

    // As PrintFile, with the document printed at its own size: not scaled to the paper
    // (SumatraPDF's "noscale"). Where the print system cannot say so, as PrintFile.
    virtual SubmittedJob PrintFileUnscaled(const std::string& documentPath,
                                           const std::string& printer) = 0;
};
