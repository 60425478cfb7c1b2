#include "platform/linux/CupsPrintSystem.h"

#include "platform/linux/CupsPrintJobWatch.h"
#include "support/CupsJobs.h"
#include "support/DevCups.h"
#include "support/FileContent.h"
#include "support/PollUntil.h"
#include "support/TemporaryDirectory.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Against the CUPS server of CUPS_SERVER (dev/cups.sh). Each test adds printers of its own, named
// after the test process, whose file: device writes into the test's folder, so tests running at
// the same time never read each other's printouts. Each job overwrites its printer's file.
// libcups reads HOME once per thread, so the whole process shares one home folder and each test
// starts with its ~/.cups removed.

namespace {

namespace fs = std::filesystem;

// Runs a CUPS command-line tool; true when it exits with 0.
bool RunTool(std::vector<std::string> arguments) {
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        return false;
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A PDF of one empty page, and one of a few megabytes that carries every byte value (the
// passthrough printer does not look past the header).
std::string SmallPdf() {
    return "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n"
           "2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj\n"
           "3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 200 200]>>endobj\n"
           "trailer<</Root 1 0 R>>\n%%EOF\n";
}

std::string LargePdf() {
    std::string pdf = SmallPdf() + "%";
    for (int round = 0; round < 12000; ++round) {
        for (int byte = 0; byte < 256; ++byte) {
            pdf += static_cast<char>(byte);
        }
    }
    return pdf + "\n%%EOF\n";
}

class CupsPrintSystemTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        s_home = std::make_unique<TemporaryDirectory>();
        ::setenv("HOME", s_home->path().c_str(), 1);
        // Either would override the user's default.
        ::unsetenv("LPDEST");
        ::unsetenv("PRINTER");
    }
    static void TearDownTestSuite() { s_home.reset(); }

    void SetUp() override {
        AGENT_REQUIRE_CUPS(CupsServerUnusable());
        fs::remove_all(s_home->path() / ".cups");
        m_ready = true;
    }

    void TearDown() override {
        for (const std::string& printer : m_printers) {
            RunTool({"lpadmin", "-x", printer});
        }
    }

    // Adds a passthrough printer of this test; its printouts land in OutputOf(name), or go to
    // the device given (one of dev/cups.sh's test back-ends: "falha:/", "parada:/", ...).
    std::string AddPrinter(const std::string& suffix, const std::string& device = "") {
        const std::string name = "Teste_" + std::to_string(::getpid()) + "_" + suffix;
        const bool added =
            RunTool({"lpadmin", "-p", name, "-E", "-v",
                     device.empty() ? "file://" + OutputOf(name).string() : device + name, "-P",
                     AGENT_PASSTHROUGH_PPD});
        if (added) {
            m_printers.push_back(name);
        } else {
            ADD_FAILURE() << "lpadmin could not add " << name;
        }
        return name;
    }

    fs::path OutputOf(const std::string& printer) const {
        return m_output.path() / (printer + ".pdf");
    }

    fs::path WriteDocument(const std::string& content) {
        const fs::path folder = m_output.path() / "PDF com espaço";
        fs::create_directories(folder);
        const fs::path path = folder / "{0A1B2C3D}.pdf";
        WriteFileBytes(path, content);
        return path;
    }

    // Waits for the printer's file to hold exactly these bytes.
    testing::AssertionResult PrintedOn(const std::string& printer, const std::string& expected) {
        std::string printed;
        if (PollUntil([&] { return (printed = ReadFileBytes(OutputOf(printer))) == expected; })) {
            return testing::AssertionSuccess();
        }
        return testing::AssertionFailure()
               << printer << " printed " << printed.size() << " bytes, not the " << expected.size()
               << " bytes sent";
    }

    std::string Lpoptions() const { return ReadFileBytes(s_home->path() / ".cups/lpoptions"); }

    static std::unique_ptr<TemporaryDirectory> s_home;
    bool m_ready = false;
    TemporaryDirectory m_output;
    std::vector<std::string> m_printers;
    CupsPrintSystem m_system;
};

std::unique_ptr<TemporaryDirectory> CupsPrintSystemTest::s_home;

bool Contains(const std::vector<std::string>& names, const std::string& name) {
    return std::count(names.begin(), names.end(), name) == 1;
}

TEST_F(CupsPrintSystemTest, PrinterNamesAreTheQueuesWithoutInstances) {
    const std::string kept = AddPrinter("A");
    const std::string removed = AddPrinter("B");
    // An instance of the user's own is a variant of a queue, not another printer.
    fs::create_directories(s_home->path() / ".cups");
    WriteFileBytes(s_home->path() / ".cups/lpoptions", "Dest " + kept + "/copia copies=2\n");

    std::vector<std::string> names = m_system.PrinterNames();
    EXPECT_TRUE(Contains(names, kept));
    EXPECT_TRUE(Contains(names, removed));

    ASSERT_TRUE(RunTool({"lpadmin", "-x", removed}));
    names = m_system.PrinterNames();
    EXPECT_TRUE(Contains(names, kept));
    EXPECT_FALSE(Contains(names, removed));
    for (const std::string& name : names) {
        EXPECT_EQ(name.find('/'), std::string::npos) << name;
    }
}

// The SumatraPDF back-end's counterpart asks CUPS to print the document at its own size, as
// SumatraPDF's "noscale" does; the plain print action leaves scaling to the printer.
TEST_F(CupsPrintSystemTest, PrintFileUnscaledAsksCupsForNoScaling) {
    const std::string printer = AddPrinter("A");
    m_system.SetDefaultPrinter(printer);
    const std::string document = "%PDF-1.4\n% sem escala\n%%EOF\n";

    m_system.PrintFileUnscaled(WriteDocument(document), "");

    EXPECT_TRUE(PrintedOn(printer, document));
    EXPECT_EQ(NewestJobAttribute(printer, "print-scaling"), "none");

    m_system.PrintFile(WriteDocument("%PDF-1.4\n% com escala\n%%EOF\n"), "");
    EXPECT_TRUE(PrintedOn(printer, "%PDF-1.4\n% com escala\n%%EOF\n"));
    EXPECT_NE(NewestJobAttribute(printer, "print-scaling"), "none");
}

TEST_F(CupsPrintSystemTest, SetDefaultPrinterChangesTheUsersDefault) {
    const std::string first = AddPrinter("A");
    const std::string second = AddPrinter("B");

    m_system.SetDefaultPrinter(first);
    EXPECT_EQ(m_system.DefaultPrinter(), first);
    EXPECT_NE(Lpoptions().find("Default " + first), std::string::npos) << Lpoptions();

    m_system.SetDefaultPrinter(second);
    EXPECT_EQ(m_system.DefaultPrinter(), second);
    EXPECT_NE(Lpoptions().find("Default " + second), std::string::npos) << Lpoptions();

    // CUPS, like Windows, takes a printer's name in any case.
    std::string lower = first;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    m_system.SetDefaultPrinter(lower);
    EXPECT_EQ(m_system.DefaultPrinter(), first);
}

TEST_F(CupsPrintSystemTest, SetDefaultPrinterToAnUnknownNameRaisesAndKeepsTheDefault) {
    const std::string printer = AddPrinter("A");
    m_system.SetDefaultPrinter(printer);
    const std::string saved = Lpoptions();
    ASSERT_FALSE(saved.empty());

    const std::string names[] = {"Nao_Instalada", "", printer + "/copia", printer + "_",
                                 "HP LaserJet (rede)"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        try {
            m_system.SetDefaultPrinter(name);
            ADD_FAILURE() << "no error raised";
        } catch (const PrintSystemError& error) {
            EXPECT_EQ(std::string(error.what()), "Impressora não instalada: " + name);
        }
        EXPECT_EQ(m_system.DefaultPrinter(), printer);
        EXPECT_EQ(Lpoptions(), saved);
    }
}

TEST_F(CupsPrintSystemTest, SetDefaultPrinterOverriddenByTheEnvironmentRaises) {
    const std::string first = AddPrinter("A");
    const std::string second = AddPrinter("B");
    m_system.SetDefaultPrinter(first);
    // CUPS lets PRINTER (or LPDEST) win over the saved default: the change would not take.
    ::setenv("PRINTER", first.c_str(), 1);
    EXPECT_THROW(m_system.SetDefaultPrinter(second), PrintSystemError);
    ::unsetenv("PRINTER");
    EXPECT_EQ(m_system.DefaultPrinter(), second);
}

TEST_F(CupsPrintSystemTest, PrintFileArrivesAtTheDefaultPrinterByteForByte) {
    const std::string other = AddPrinter("A");
    const std::string chosen = AddPrinter("B");
    m_system.SetDefaultPrinter(chosen);

    const std::string small = SmallPdf();
    m_system.PrintFile(WriteDocument(small).string(), "");
    EXPECT_TRUE(PrintedOn(chosen, small));

    const std::string large = LargePdf();
    m_system.PrintFile(WriteDocument(large).string(), "");
    EXPECT_TRUE(PrintedOn(chosen, large));
    EXPECT_FALSE(fs::exists(OutputOf(other)));
}

// A printer named goes first: the document comes out of it whatever the default is then (a
// program that starts slowly must not print on a default that a later job has changed). Its name
// is taken in any case, as Windows takes it; a name CUPS does not know is refused.
TEST_F(CupsPrintSystemTest, PrintFileOnANamedPrinterIgnoresTheDefault) {
    const std::string named = AddPrinter("A");
    const std::string byDefault = AddPrinter("B");
    m_system.SetDefaultPrinter(byDefault);

    const std::string document = SmallPdf();
    m_system.PrintFile(WriteDocument(document).string(), named);
    EXPECT_TRUE(PrintedOn(named, document));

    std::string lower = named;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const std::string unscaled = "%PDF-1.4\n% nomeada, sem escala\n%%EOF\n";
    m_system.PrintFileUnscaled(WriteDocument(unscaled).string(), lower);
    EXPECT_TRUE(PrintedOn(named, unscaled));
    EXPECT_EQ(NewestJobAttribute(named, "print-scaling"), "none");
    EXPECT_FALSE(fs::exists(OutputOf(byDefault)));

    try {
        m_system.PrintFile(WriteDocument(document).string(), named + "_ausente");
        ADD_FAILURE() << "a printer that is not installed took the document";
    } catch (const PrintSystemError& error) {
        EXPECT_EQ(std::string(error.what()), "Impressora não instalada: " + named + "_ausente");
    }
}

TEST_F(CupsPrintSystemTest, PrintFileRefusedByCupsRaises) {
    const std::string printer = AddPrinter("A");
    m_system.SetDefaultPrinter(printer);
    const fs::path document = WriteDocument(SmallPdf());

    ASSERT_TRUE(RunTool({"cupsreject", printer}));
    try {
        m_system.PrintFile(document.string(), printer);
        ADD_FAILURE() << "a printer that rejects jobs took the document";
    } catch (const PrintSystemError& error) {
        const std::string text = error.what();
        EXPECT_NE(text.find(printer), std::string::npos) << text;
        EXPECT_NE(text.find(document.string()), std::string::npos) << text;
    }

    ASSERT_TRUE(RunTool({"cupsaccept", printer}));
    EXPECT_THROW(m_system.PrintFile((m_output.path() / "absent.pdf").string(), ""),
                 PrintSystemError);
    m_system.PrintFile(document.string(), "");
    EXPECT_TRUE(PrintedOn(printer, SmallPdf()));
}

TEST_F(CupsPrintSystemTest, PrintFileWithoutADefaultPrinterRaises) {
    AddPrinter("A");
    if (!m_system.DefaultPrinter().empty()) {
        GTEST_SKIP() << "the server has a default printer of its own: "
                     << m_system.DefaultPrinter();
    }
    try {
        m_system.PrintFile(WriteDocument(SmallPdf()).string(), "");
        ADD_FAILURE() << "no error raised";
    } catch (const PrintSystemError& error) {
        EXPECT_NE(std::string(error.what()).find("Nenhuma impressora padrão"), std::string::npos)
            << error.what();
    }
}

TEST_F(CupsPrintSystemTest, UnreachableServerRaisesEverywhere) {
    // libcups reads CUPS_SERVER once per thread: a new thread sees the changed value.
    const std::string server = std::getenv("CUPS_SERVER");
    ::setenv("CUPS_SERVER", (m_output.path() / "no-server.sock").c_str(), 1);
    std::thread([] {
        CupsPrintSystem system;
        // Each error names the real cause, not the errno libcups was left with.
        const auto namesTheServerOutOfReach = [](const char* call,
                                                 const std::function<void()>& body) {
            SCOPED_TRACE(call);
            try {
                body();
                ADD_FAILURE() << "no error raised";
            } catch (const PrintSystemError& error) {
                const std::string text = error.what();
                EXPECT_NE(text.find("(CUPS) não está acessível"), std::string::npos) << text;
                EXPECT_EQ(text.find("Bad file descriptor"), std::string::npos) << text;
            }
        };
        namesTheServerOutOfReach("PrinterNames", [&] { system.PrinterNames(); });
        namesTheServerOutOfReach("DefaultPrinter", [&] { system.DefaultPrinter(); });
        namesTheServerOutOfReach("SetDefaultPrinter",
                                 [&] { system.SetDefaultPrinter("Impressora_A"); });
        namesTheServerOutOfReach("PrintFile", [&] { system.PrintFile("/tmp/x.pdf", ""); });
        namesTheServerOutOfReach("PrintFile on a printer",
                                 [&] { system.PrintFile("/tmp/x.pdf", "Impressora_A"); });
        // A look that cannot ask raises rather than call the jobs unknown, which would have
        // them forgotten.
        EXPECT_THROW(CupsPrintJobWatch().Look({{"Impressora_A", 5, "x.pdf"}}), PrintSystemError);
    }).join();
    ::setenv("CUPS_SERVER", server.c_str(), 1);
}

bool HasReason(const WatchedJobLook& look, const std::string& reason) {
    return std::count(look.reasons.begin(), look.reasons.end(), reason) == 1;
}

// Each job the agent submits is found again by its number and followed to its end on printers
// of dev/cups.sh's test back-ends: one that prints, one whose back-end fails the job (aborted,
// in its own words), one out of paper that stops its queue (the job waits behind it), one that
// cancels the job at the printer; the waiting job cancelled at the queue (CUPS says by whom in
// neither case). A printer removed takes its jobs with it, and a number the server never gave is
// as unknown.
TEST_F(CupsPrintSystemTest, AWatchFollowsEachSubmittedJobToItsEnd) {
    if (!m_ready) {
        return;
    }
    const std::string good = AddPrinter("Boa");
    const std::string failing = AddPrinter("Falha", "falha:/");
    const std::string noPaper = AddPrinter("SemPapel", "parada:/");
    const std::string cancelling = AddPrinter("Cancela", "cancela:/");
    const fs::path document = WriteDocument(SmallPdf());
    std::vector<WatchedJob> jobs;
    for (const std::string& printer : {good, failing, noPaper, cancelling}) {
        const SubmittedJob submitted = m_system.PrintFileUnscaled(document.string(), printer);
        EXPECT_EQ(submitted.printer, printer);
        EXPECT_GT(submitted.id, 0);
        jobs.push_back({submitted.printer, submitted.id, document.filename().string()});
    }
    CupsPrintJobWatch watch;
    EXPECT_FALSE(watch.CanFollow({good, 0, "x.pdf"}));
    EXPECT_TRUE(watch.CanFollow(jobs[0]));

    std::vector<WatchedJobLook> looks;
    const auto settled = [&] {
        looks = watch.Look(jobs);
        return looks.size() == 4 && looks[0].state == WatchedJobState::Completed &&
               looks[1].state == WatchedJobState::Aborted &&
               HasReason(looks[2], "media-empty-error") &&
               looks[3].state == WatchedJobState::Cancelled;
    };
    ASSERT_TRUE(PollUntil(settled))
        << "states " << static_cast<int>(looks.at(0).state) << " "
        << static_cast<int>(looks.at(1).state) << " " << static_cast<int>(looks.at(2).state) << " "
        << static_cast<int>(looks.at(3).state);
    EXPECT_EQ(looks[1].message, "falha de teste na impressora");
    EXPECT_EQ(looks[2].state, WatchedJobState::Waiting);
    EXPECT_TRUE(HasReason(looks[2], "printer-stopped"));
    EXPECT_EQ(looks[2].message, "sem papel (teste)");
    EXPECT_EQ(looks[3].message, "cancelado no painel (teste)");

    // Cancelled at the queue by someone; the failing printer removed.
    ASSERT_TRUE(RunTool({"cancel", noPaper + "-" + std::to_string(jobs[2].id)}));
    ASSERT_TRUE(RunTool({"lpadmin", "-x", failing}));
    ASSERT_TRUE(PollUntil([&] {
        looks = watch.Look(jobs);
        return looks[2].state == WatchedJobState::Cancelled;
    }));
    EXPECT_EQ(looks[1].state, WatchedJobState::Unknown);
    EXPECT_EQ(looks[0].state, WatchedJobState::Completed);

    const auto never = watch.Look({{good, 2000000000, "x.pdf"}});
    ASSERT_EQ(never.size(), 1u);
    EXPECT_EQ(never[0].state, WatchedJobState::Unknown);
}

} // namespace
