// The Windows print system through the spooler's calls (EnumPrintersW, GetDefaultPrinterW,
// SetDefaultPrinterW), under Wine, whose printers are the queues of the CUPS of dev/cups.sh:
// Impressora_A, Impressora_B and a queue with an accented name that CTest adds for this test.
#include "platform/windows/WinPrintSystem.h"

#include "support/SkipOrFail.h"

#include <algorithm>
#include <cstdlib>
#include <gmock/gmock.h>
#include <string>
#include <vector>

namespace {

const std::string kAccented = AGENT_ACCENTED_PRINTER;

TEST(WinPrintSystemTest, ListsTheSpoolersPrintersAndSetsTheDefault) {
    if (std::getenv("CUPS_SERVER") == nullptr) {
        AGENT_SKIP_OR_FAIL("AGENT_CUPS_REQUIRED",
                           "CUPS_SERVER is not set (eval \"$(dev/cups.sh env)\")");
    }
    WinPrintSystem printers;
    // The names come as UTF-8, the accented one included.
    const std::vector<std::string> expected{"Impressora_A", "Impressora_B", kAccented};
    EXPECT_THAT(printers.PrinterNames(), testing::IsSupersetOf(expected));

    printers.SetDefaultPrinter("Impressora_B");
    EXPECT_EQ(printers.DefaultPrinter(), "Impressora_B");
    EXPECT_THROW(printers.SetDefaultPrinter("Impressora que não existe"), PrintSystemError);
    EXPECT_EQ(printers.DefaultPrinter(), "Impressora_B") << "a refused name leaves the default";
    printers.SetDefaultPrinter(kAccented);
    EXPECT_EQ(printers.DefaultPrinter(), kAccented);
    printers.SetDefaultPrinter("Impressora_A");
    EXPECT_EQ(printers.DefaultPrinter(), "Impressora_A");
}

} // namespace
