#pragma once

#include "platform/PrintSystem.h"
#include "platform/linux/CupsPrintSystem.h"
#include "support/SkipOrFail.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

// Points this process's libcups at the CUPS of dev/cups.sh in cupsDir, with the user's settings
// (the default printer) under home. libcups reads both once per process, so call it before the
// first use. Gives why that CUPS cannot be used, or nothing when it lists printerNeeded. No
// cupsDir (null) means CTest did not pass the folder in AGENT_CUPS_DIR.
inline std::optional<std::string> UseDevCups(const char* cupsDir, const std::filesystem::path& home,
                                             const std::string& printerNeeded = "Impressora_A") {
    if (cupsDir == nullptr) {
        return "AGENT_CUPS_DIR does not name dev/run/cups (run through CTest)";
    }
    ::setenv("CUPS_SERVER", (std::filesystem::path(cupsDir) / "cups.sock").c_str(), 1);
    ::setenv("HOME", home.c_str(), 1);
    try {
        const auto names = CupsPrintSystem().PrinterNames();
        if (std::find(names.begin(), names.end(), printerNeeded) == names.end()) {
            return "the CUPS of dev/cups.sh has no printer " + printerNeeded;
        }
    } catch (const PrintSystemError& error) {
        return std::string("CUPS cannot be reached (dev/cups.sh start): ") + error.what();
    }
    return std::nullopt;
}

// Why the CUPS server that CUPS_SERVER names cannot be used: none named, or it does not answer.
inline std::optional<std::string> CupsServerUnusable() {
    if (auto unnamed = CupsServerUnnamed()) {
        return unnamed;
    }
    try {
        CupsPrintSystem().PrinterNames();
    } catch (const PrintSystemError& error) {
        return std::string("the CUPS server at ") + std::getenv("CUPS_SERVER") +
               " does not answer: " + error.what();
    }
    return std::nullopt;
}
