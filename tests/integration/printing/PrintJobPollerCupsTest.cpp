#include "LoopbackListener.h"
#include "StoreFixture.h"
#include "common/ErrorLog.h"
#include "common/MessageTexts.h"
#include "common/StopRequest.h"
#include "common/TParametros.h"
#include "platform/linux/CupsPrintJobWatch.h"
#include "platform/linux/CupsPrintSystem.h"
#include "platform/linux/PosixProgramLauncher.h"
#include "platform/linux/ProcProcessTable.h"
#include "platform/linux/X11WindowCloser.h"
#include "printing/ConnectivityProbe.h"
#include "printing/JobTroubleText.h"
#include "printing/PrintJobPoller.h"
#include "support/CupsJobs.h"
#include "support/DevCups.h"
#include "support/FakePollTimer.h"
#include "support/FileContent.h"
#include "support/PlatformFakes.h"
#include "support/PollUntil.h"
#include "support/TemporaryDirectory.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <gmock/gmock.h>
#include <optional>
#include <thread>

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

namespace {

using Row = std::vector<std::optional<std::string>>;
const Row kDone{"N", std::nullopt};

// The HOME of this process's CUPS user settings. libcups reads HOME once per process, so every
// test of the process shares one folder.
const std::filesystem::path& ProcessHome() {
    static const TemporaryDirectory home;
    return home.path();
}

// A small well-formed PDF that carries a mark of its own, so its printout can be told apart.
std::string PdfDocument(const std::string& mark) {
    return "%PDF-1.4\n%" + mark +
           "\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
           "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n"
           "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >> endobj\n"
           "trailer << /Root 1 0 R >>\n%%EOF\n";
}

// The poller with the real print system, launcher, process table and window closer, on the local
// MariaDB and the throwaway CUPS of dev/cups.sh, whose folder CTest passes in AGENT_CUPS_DIR.
// The user's default printer lives under HOME, which points at a folder of the test process.
// Waits still go through a recording sleeper: their length is the unit tests' business.
class PrintJobPollerCupsTest : public StoreFixture {
protected:
    void SetUp() override {
        const char* cupsDir = std::getenv("AGENT_CUPS_DIR");
        AGENT_REQUIRE_CUPS(UseDevCups(cupsDir, ProcessHome(), "Impressora_B"));
        m_cupsOut = std::filesystem::path(cupsDir) / "out";
        StoreFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        // A blank in the working folder's name: the document's path must stay one argument.
        work = folder.path() / "fila de impressão";
        std::filesystem::create_directories(work / "PDF");
        std::filesystem::create_directory(work / "LOG");
        cwd = std::make_unique<ScopedCurrentDirectory>(work);
        parametros.CNPJ = m_cnpj;
        parametros.Computador = "PC-A";
        parametros.Apagar = "N";
    }

    void TearDown() override {
        cwd.reset();
        StoreFixture::TearDown();
    }

    void insertJob(const std::string& name, const std::optional<std::string>& document,
                   const std::string& impressora) {
        m_server->insertJob("impressoes_remotas", guid(name), m_cnpj, "PC-A", document, "S",
                            impressora);
    }
    Row jobState(const std::string& fullGuid) {
        const auto found = m_server->rows("SELECT IMPRIMIR, ARQUIVO FROM impressoes_remotas "
                                          "WHERE GUID = " +
                                          m_server->literal(fullGuid));
        return found.empty() ? Row{} : found.front();
    }
    std::filesystem::path spoolFile(const std::string& fullGuid) const {
        return work / "PDF" / (fullGuid + ".pdf");
    }

    TemporaryDirectory folder;
    std::filesystem::path work;
    std::unique_ptr<ScopedCurrentDirectory> cwd;
    std::filesystem::path m_cupsOut;
    LoopbackListener probeEndpoint;
    ConnectivityProbe probe{"127.0.0.1", probeEndpoint.port()};
    RemotePrintStore store;
    TParametros parametros;
    Journal journal;
    FakePollTimer timer{journal};
    CupsPrintSystem printSystem;
    PosixProgramLauncher launcher;
    X11WindowCloser windows;
    ProcProcessTable processes;
    RecordingSleeper sleeper{journal};
    FakeClock clock;
    RecordingNotices alerta{journal, "alerta"};
    RecordingNotices alertaErro{journal, "alertaErro"};
    StopRequest stop;
    PrintJobPoller poller{
        parametros,
        timer,
        probe,
        store,
        PrintServices{printSystem, launcher, windows, processes, sleeper, clock, false},
        alerta,
        alertaErro,
        stop};
};

// ADOBE: the job's printer becomes the user's default, CUPS prints the spool file on it, and a
// running Acrobat.exe (here a copy of sleep) is ended afterwards.
TEST_F(PrintJobPollerCupsTest, AcrobatPathPrintsOnTheJobsPrinterAndEndsAcrobat) {
    parametros.Sumatra = "N";
    parametros.Adobe = "S";
    const auto acrobat = folder.path() / "Acrobat.exe";
    std::filesystem::copy_file("/bin/sleep", acrobat);
    launcher.Start(acrobat.string(), "60");
    auto acrobatRunning = [&] {
        const auto snapshot = processes.Snapshot();
        return snapshot && std::any_of(snapshot->begin(), snapshot->end(), [&](const auto& entry) {
                   return entry.imageName == acrobat.string();
               });
    };
    ASSERT_TRUE(PollUntil(acrobatRunning));
    const std::string document = PdfDocument(guid("acrobat"));
    insertJob("acrobat", document, "Impressora_B");

    poller.TimerEnviaMsgTimer();

    EXPECT_THAT(alertaErro.shown, IsEmpty());
    EXPECT_THAT(alerta.shown, ElementsAre(Notice{texts::kPrintedCaption, ""}));
    EXPECT_EQ(printSystem.DefaultPrinter(), "Impressora_B");
    EXPECT_EQ(jobState(guid("acrobat")), kDone);
    EXPECT_EQ(ReadFileBytes(spoolFile(guid("acrobat"))), document);
    EXPECT_TRUE(PollUntil([&] {
        return ReadFileBytes(m_cupsOut / "Impressora_B.pdf") == document;
    })) << "the document did not come out of Impressora_B";
    EXPECT_TRUE(PollUntil([&] { return !acrobatRunning(); })) << "Acrobat.exe still runs";
}

// SUMATRA: the program in the working folder is started with the spool file as one argument,
// while the file is still there.
TEST_F(PrintJobPollerCupsTest, SumatraPathStartsTheProgramOfTheWorkingFolder) {
    parametros.Sumatra = "S";
    const auto arguments = folder.path() / "argumentos.txt";
    WriteFileBytes(work / "SumatraPDF.exe", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; "
                                            "done > '" +
                                                arguments.string() + ".tmp'\nmv '" +
                                                arguments.string() + ".tmp' '" +
                                                arguments.string() + "'\n");
    std::filesystem::permissions(work / "SumatraPDF.exe", std::filesystem::perms::owner_all);
    insertJob("sumatra", PdfDocument("sumatra"), "Impressora_A");

    poller.TimerEnviaMsgTimer();

    EXPECT_THAT(alertaErro.shown, IsEmpty());
    EXPECT_EQ(jobState(guid("sumatra")), kDone);
    EXPECT_EQ(printSystem.DefaultPrinter(), "Impressora_A");
    ASSERT_TRUE(PollUntil([&] { return std::filesystem::exists(arguments); }))
        << "SumatraPDF.exe was not started";
    EXPECT_EQ(ReadFileBytes(arguments), "-print-to\nImpressora_A\n-print-settings\nnoscale\n" +
                                            spoolFile(guid("sumatra")).string() + "\n");
}

// A SumatraPDF.exe that starts slowly reads the default printer only once the next job has made
// its own printer the default. Told its job's printer, it prints each job on that printer; the
// stand-in here prints through CUPS on the printer it was told (or on the default it reads), and
// only once the test lets it, after the cycle: a job for Impressora_B followed by one for
// Impressora_A comes out of each printer.
TEST_F(PrintJobPollerCupsTest, ASlowViewerPrintsEachJobOnItsOwnPrinter) {
    parametros.Sumatra = "S";
    const auto record = folder.path() / "impressoes.txt";
    const auto go = folder.path() / "pode-imprimir";
    std::string standIn = R"sh(#!/bin/sh
told= document=
while [ $# -gt 0 ]; do
  case "$1" in
    -print-to) told=$2; shift ;;
    -print-to-default) told= ;;
    -print-settings) shift ;;
    *) document=$1 ;;
  esac
  shift
done
(
  i=0
  while [ ! -e '@GO@' ] && [ $i -lt 1200 ]; do sleep 0.1; i=$((i + 1)); done
  default=$(lpstat -d | sed -n 's/^.*: //p')
  lp -d "${told:-$default}" "$document" >/dev/null
  printf 'told=%s default=%s %s\n' "$told" "$default" "${document##*/}" >>'@RECORD@'
) </dev/null >/dev/null 2>&1 &
)sh";
    standIn.replace(standIn.find("@GO@"), 4, go.string());
    standIn.replace(standIn.find("@RECORD@"), 8, record.string());
    WriteFileBytes(work / "SumatraPDF.exe", standIn);
    std::filesystem::permissions(work / "SumatraPDF.exe", std::filesystem::perms::owner_all);
    const std::string forB = PdfDocument(guid("lento-1"));
    const std::string forA = PdfDocument(guid("lento-2"));
    insertJob("lento-1", forB, "Impressora_B");
    insertJob("lento-2", forA, "Impressora_A");

    poller.TimerEnviaMsgTimer();
    WriteFileBytes(go, "");

    EXPECT_THAT(alertaErro.shown, IsEmpty());
    EXPECT_EQ(alerta.shown.size(), 2U);
    ASSERT_TRUE(PollUntil([&] {
        const std::string lines = ReadFileBytes(record);
        return std::count(lines.begin(), lines.end(), '\n') == 2;
    })) << "the stand-in did not print both jobs: "
        << ReadFileBytes(record);
    // Both read the later job's printer as the default: the first job's printer came from its
    // own argument.
    const std::string lines = ReadFileBytes(record);
    EXPECT_THAT(lines, HasSubstr("told=Impressora_B default=Impressora_A " + guid("lento-1")));
    EXPECT_THAT(lines, HasSubstr("told=Impressora_A default=Impressora_A " + guid("lento-2")));
    EXPECT_TRUE(PollUntil([&] { return ReadFileBytes(m_cupsOut / "Impressora_B.pdf") == forB; }))
        << "the first job did not come out of its printer, Impressora_B";
    EXPECT_TRUE(PollUntil([&] { return ReadFileBytes(m_cupsOut / "Impressora_A.pdf") == forA; }))
        << "the second job did not come out of its printer, Impressora_A";
}

// An empty document, NULL or no bytes, never reaches CUPS, which would refuse it ("No file in
// print request.") and keep a cancelled job of each try: on the print system's path and on
// SumatraPDF's counterpart the job is marked at once and the printer has no new job.
TEST_F(PrintJobPollerCupsTest, AnEmptyDocumentIsMarkedWithoutACupsJob) {
    struct Case {
        const char* name;
        std::optional<std::string> document;
        bool acrobat;
    };
    const Case cases[] = {
        {"NULL, Acrobat", std::nullopt, true},
        {"'', Acrobat", std::string(), true},
        {"NULL, SumatraPDF's counterpart", std::nullopt, false},
        {"'', SumatraPDF's counterpart", std::string(), false},
    };
    // SumatraPDF.exe is not in the working folder: the Linux counterpart prints through CUPS.
    PrintJobPoller linuxPoller(
        parametros, timer, probe, store,
        PrintServices{printSystem, launcher, windows, processes, sleeper, clock, true}, alerta,
        alertaErro, stop);
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        parametros.Sumatra = c.acrobat ? "N" : "S";
        parametros.Adobe = c.acrobat ? "S" : "N";
        alerta.shown.clear();
        const std::string name = "vazio" + std::to_string(++number);
        const int jobsBefore = JobCount("Impressora_A");
        insertJob(name, c.document, "Impressora_A");

        linuxPoller.TimerEnviaMsgTimer();

        EXPECT_THAT(alertaErro.shown, IsEmpty());
        EXPECT_THAT(alerta.shown, ElementsAre(Notice{texts::kPrintedCaption, ""}));
        EXPECT_EQ(jobState(guid(name)), kDone);
        EXPECT_EQ(ReadFileBytes(spoolFile(guid(name))), "");
        EXPECT_EQ(JobCount("Impressora_A"), jobsBefore) << "CUPS was given the empty document";
    }
}

// Failures only the real services produce: each leaves the job pending and says why.
TEST_F(PrintJobPollerCupsTest, RealRefusalsKeepTheJobPending) {
    struct Case {
        const char* name;
        const char* printer;
        const char* message;
        const char* defaultAfter;
    };
    // An unknown printer changes nothing; a program that fails to start does so after the job's
    // printer was made the default.
    const Case cases[] = {
        {"printer not in CUPS", "Impressora_Inexistente", "Impressora_Inexistente", "Impressora_B"},
        {"SumatraPDF.exe missing", "Impressora_A", "o programa não existe", "Impressora_A"},
    };
    printSystem.SetDefaultPrinter("Impressora_B");
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        removeRows();
        alertaErro.shown.clear();
        parametros.Sumatra = "S";
        // Each case's job has the same key: the previous case's pause must be over.
        clock.Advance(PrintJobLedger::kLongestPause);
        insertJob("j", PdfDocument(row.name), row.printer);

        poller.TimerEnviaMsgTimer();

        ASSERT_EQ(alertaErro.shown.size(), 1U);
        EXPECT_EQ(alertaErro.shown[0].caption, texts::kPrintFailedCaption);
        EXPECT_THAT(alertaErro.shown[0].text, HasSubstr(row.message));
        EXPECT_EQ(ReadFileBytes(work / "LOG" / "AppErro.txt"),
                  "Erro -> " + ToLocaleCharset(alertaErro.shown[0].text) + "\r\n");
        EXPECT_EQ(jobState(guid("j")), (Row{"S", PdfDocument(row.name)}));
        EXPECT_THAT(alerta.shown, IsEmpty());
        EXPECT_EQ(printSystem.DefaultPrinter(), row.defaultAfter);
    }
}

// Three pending jobs, each for a printer of its own: one cycle prints them all, and each printer
// puts out its job's document byte for byte.
TEST_F(PrintJobPollerCupsTest, ThreeJobsComeOutOfTheirPrintersByteForByteInOneCycle) {
    parametros.Sumatra = "N";
    parametros.Adobe = "S";
    // cupsd writes the printouts as its own user: the folder must let it in.
    TemporaryDirectory output;
    std::filesystem::permissions(output.path(), std::filesystem::perms::all);
    // Removed again however the test ends.
    struct Printers : std::vector<std::string> {
        ~Printers() {
            for (const auto& name : *this) {
                std::system(("lpadmin -x " + name).c_str());
            }
        }
    } printers;
    for (int i = 1; i <= 3; ++i) {
        const std::string name = "Fila_" + std::to_string(::getpid()) + "_" + std::to_string(i);
        const std::string command = "lpadmin -p " + name + " -E -v file://" +
                                    (output.path() / (name + ".pdf")).string() + " -P " +
                                    AGENT_PASSTHROUGH_PPD;
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        printers.push_back(name);
    }
    std::vector<std::string> documents;
    for (int i = 0; i < 3; ++i) {
        documents.push_back(PdfDocument(guid("tres") + "-" + std::to_string(i)));
        insertJob("tres-" + std::to_string(i), documents.back(), printers[i]);
    }

    poller.TimerEnviaMsgTimer();

    EXPECT_THAT(alertaErro.shown, IsEmpty());
    EXPECT_EQ(alerta.shown.size(), 3U);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(printers[i]);
        EXPECT_EQ(jobState(guid("tres-" + std::to_string(i))), kDone);
        EXPECT_TRUE(PollUntil([&] {
            return ReadFileBytes(output.path() / (printers[i] + ".pdf")) == documents[i];
        })) << "the document did not come out of "
            << printers[i];
    }
}

// Each job the agent submits to CUPS is followed after its mark: on printers of dev/cups.sh's
// test back-ends, one that prints, one whose back-end fails the job, one out of paper that stops
// its queue, one that cancels the job at the printer. Each job is marked printed as before; then
// each that did not come out gets exactly one error notice and one log line (the error log keeps
// the latest) with its printer, GUID and reason (the one out of paper once it has waited
// stuckFor), and the one that printed gets none. The following ticks add nothing and leave
// nothing followed.
TEST_F(PrintJobPollerCupsTest, JobsThatDoNotComeOutAreToldOnceEach) {
    parametros.Sumatra = "S";
    parametros.Adobe = "N";
    struct Printers : std::vector<std::string> {
        ~Printers() {
            for (const auto& name : *this) {
                std::system(("lpadmin -x " + name + " 2>/dev/null").c_str());
            }
        }
    } printers;
    const std::string tag = std::to_string(::getpid());
    for (const char* device : {"falha", "parada", "cancela"}) {
        const std::string name = std::string("Seguida_") + device + "_" + tag;
        const std::string command = "lpadmin -p " + name + " -E -v " + device + ":/" + name +
                                    " -P " + AGENT_PASSTHROUGH_PPD + " 2>/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        printers.push_back(name);
    }
    CupsPrintJobWatch watch;
    PrintJobFollower::Limits limits;
    limits.stuckFor = std::chrono::seconds(3);
    // SumatraPDF.exe is not in the working folder: the Linux counterpart prints through CUPS.
    PrintJobPoller following(
        parametros, timer, probe, store,
        PrintServices{printSystem, launcher, windows, processes, sleeper, clock, true, &watch},
        alerta, alertaErro, stop, RandomSpread(), limits);
    insertJob("boa", PdfDocument("boa"), "Impressora_A");
    insertJob("falha", PdfDocument("falha"), printers[0]);
    insertJob("parada", PdfDocument("parada"), printers[1]);
    insertJob("cancela", PdfDocument("cancela"), printers[2]);

    following.TimerEnviaMsgTimer();
    EXPECT_EQ(alerta.shown.size(), 4U);
    EXPECT_THAT(alertaErro.shown, IsEmpty());
    for (const char* name : {"boa", "falha", "parada", "cancela"}) {
        EXPECT_EQ(jobState(guid(name)), kDone) << name;
    }
    EXPECT_TRUE(following.LastPrinted().has_value());
    ASSERT_NE(following.FollowUp(), nullptr);
    EXPECT_EQ(following.FollowUp()->Follower().Count(), 4U);

    // A tick a second, on the agent's clock, until nothing is followed any more.
    const bool settled = PollUntil(
        [&] {
            clock.Advance(std::chrono::seconds(1));
            following.TimerEnviaMsgTimer();
            return following.FollowUp()->Follower().Count() == 0;
        },
        std::chrono::seconds(90));
    ASSERT_TRUE(settled) << following.FollowUp()->Follower().Count() << " still followed";
    std::vector<std::string> texts;
    for (const Notice& notice : alertaErro.shown) {
        EXPECT_EQ(notice.caption, texts::kJobNotPrintedCaption);
        texts.push_back(notice.text);
    }
    EXPECT_THAT(texts, testing::UnorderedElementsAre(
                           "A impressora " + printers[0] + " não imprimiu o registro " +
                               guid("falha") + ": falha de teste na impressora",
                           "O registro " + guid("parada") + " está parado na impressora " +
                               printers[1] + " há mais de 3 segundos: sem papel",
                           "A impressora " + printers[2] + " não imprimiu o registro " +
                               guid("cancela") + ": cancelado (cancelado no painel (teste))"));
    // The error log holds the latest failure, as for every other.
    ASSERT_FALSE(alertaErro.shown.empty());
    EXPECT_EQ(ReadFileBytes(work / "LOG" / "AppErro.txt"),
              "Erro -> " + ToLocaleCharset(alertaErro.shown.back().text) + "\r\n");
    EXPECT_EQ(following.FollowUp()->Follower().PrintersNeedingAttention(),
              (std::set<std::string>(printers.begin(), printers.end())));

    for (int tick = 0; tick < 5; ++tick) {
        clock.Advance(std::chrono::seconds(1));
        following.TimerEnviaMsgTimer();
    }
    EXPECT_EQ(alertaErro.shown.size(), 3U);
    EXPECT_EQ(alerta.shown.size(), 4U);
}

} // namespace
