// The Windows print system through the spooler's calls (EnumPrintersW, GetDefaultPrinterW,
// SetDefaultPrinterW), under Wine, whose printers are the queues of the CUPS of dev/cups.sh:
// Impressora_A, Impressora_B and a queue with an accented name that CTest adds for this test.
#include "platform/windows/WinPrintSystem.h"

#include "platform/windows/WinPrintJobWatch.h"
#include "support/SkipOrFail.h"

#include <algorithm>
#include <cstdlib>
#include <gmock/gmock.h>
#include <iostream>
#include <string>
#include <vector>
#include <windows.h>
// After windows.h, which it needs.
#include <winspool.h>

// <winspool.h> names the wide or narrow function through a macro of the same name as the method.
#undef SetDefaultPrinter

namespace {

const std::string kAccented = AGENT_ACCENTED_PRINTER;

TEST(WinPrintSystemTest, ListsTheSpoolersPrintersAndSetsTheDefault) {
    AGENT_REQUIRE_CUPS(CupsServerUnnamed());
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

// A job in the spooler is found by its document's name, as the PDF program names it (here a
// document this test starts itself), where the spooler lists it: Wine's EnumJobsW lists no job
// at all, so under Wine the test can only show that the watch then says Unknown, as for a job
// never queued and for one on a printer the spooler does not have, rather than failing.
TEST(WinPrintJobWatchTest, FindsAQueuedJobByItsDocumentName) {
    AGENT_REQUIRE_CUPS(CupsServerUnnamed());
    std::wstring printer = L"Impressora_B";
    HANDLE handle = nullptr;
    ASSERT_TRUE(OpenPrinterW(printer.data(), &handle, nullptr));
    std::wstring document = L"C:\\fila\\PDF\\{0A1B2C3D-0000-4000-8000-000000000025}.pdf";
    std::wstring datatype = L"RAW";
    DOC_INFO_1W info{document.data(), nullptr, datatype.data()};
    const DWORD job = StartDocPrinterW(handle, 1, reinterpret_cast<BYTE*>(&info));
    ASSERT_NE(job, 0u);
    DWORD needed = 0;
    DWORD listed = 0;
    EnumJobsW(handle, 0, 0xFFFF, 2, nullptr, 0, &needed, &listed);
    const bool spoolerListsJobs = needed > 0;
    if (!spoolerListsJobs) {
        std::cout << "NOTE: this spooler's EnumJobsW lists no job (Wine's does not): only the "
                     "watch's answer for jobs it cannot find is shown\n";
    }

    WinPrintJobWatch watch;
    const WatchedJob queued{"Impressora_B", 0, "{0a1b2c3d-0000-4000-8000-000000000025}.PDF"};
    EXPECT_TRUE(watch.CanFollow(queued));
    EXPECT_FALSE(watch.CanFollow({"Impressora_B", 0, ""}));
    const auto looks = watch.Look({queued,
                                   {"Impressora_B", 0, "{OUTRO}.pdf"},
                                   {"Impressora que não existe", 0, "{OUTRO}.pdf"}});
    ASSERT_EQ(looks.size(), 3u);
    EXPECT_EQ(looks[0].state != WatchedJobState::Unknown, spoolerListsJobs);
    EXPECT_EQ(looks[1].state, WatchedJobState::Unknown);
    EXPECT_EQ(looks[2].state, WatchedJobState::Unknown);

    const char pdf[] = "%PDF-1.4\n%%EOF\n";
    DWORD written = 0;
    WritePrinter(handle, const_cast<char*>(pdf), sizeof pdf - 1, &written);
    EndDocPrinter(handle);
    ClosePrinter(handle);
    // Once submitted, the job is the print system's: Wine's spooler hands it to CUPS at once.
    if (!spoolerListsJobs) {
        EXPECT_EQ(watch.Look({queued})[0].state, WatchedJobState::Unknown);
    }
}

} // namespace
