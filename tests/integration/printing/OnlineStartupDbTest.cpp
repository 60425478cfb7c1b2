/*
 * Tests OnlineStartup against the local MariaDB and, in the last test, a private TLS server, with
 * a loopback listener standing in as a reachable probe endpoint. The registry publishes the fake
 * printer list through a RemotePrintStore. The fake timer records every enable and interval
 * change. The tests check three things: printers are in the table before the timer is enabled at
 * 1000 ms; a refused registration is reported once through alertaErro and AppErro.txt, then
 * retried by CompleteRegistration at a doubling pause; and it heals without a restart once its
 * cause is mended.
 */
#include "LoopbackListener.h"
#include "PrinterListFake.h"
#include "PrivateMariadb.h"
#include "ScratchDatabase.h"
#include "StoreFixture.h"
#include "agent/OnlineStartup.h"
#include "common/ErrorLog.h"
#include "common/MessageTexts.h"
#include "common/TParametros.h"
#include "os/linux/LibuuidGuidGenerator.h"
#include "printing/ConnectivityProbe.h"
#include "printing/PrinterRegistry.h"
#include "support/FakePollTimer.h"
#include "support/FileContent.h"
#include "support/PlatformFakes.h"
#include "support/PollerRig.h"
#include "support/RecordingMessageBoxes.h"
#include "support/StartupFakes.h"
#include "support/TemporaryDirectory.h"

#include <functional>
#include <gmock/gmock.h>

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// Start-up with a reachable probe endpoint and the local MariaDB.
class OnlineStartupDbTest : public StoreFixture {
protected:
    // The base setup runs first; the two printer names set here are what the tests later count as
    // two published rows.
    void SetUp() override {
        StoreFixture::SetUp();
        parametros.CNPJ = m_cnpj;
        parametros.Computador = "PC-A";
        printSystem.names = {"Impressora_A", "Impressora_B"};
    }

    // Counts only this company's PC-A rows, so rows of other computers or companies in the shared
    // table are not counted; literal() quotes the CNPJ for the SQL text.
    long long publishedRows() {
        return m_server->count("SELECT COUNT(*) FROM impressoras_remotas WHERE CNPJ = " +
                               m_server->literal(m_cnpj) + " AND COMPUTADOR = 'PC-A'");
    }

    // Members are built in declaration order, so the listener must come before the probe that
    // reads its port, and store, parametros, printSystem and guids before the registry built from
    // them.
    LoopbackListener probeEndpoint;
    ConnectivityProbe probe{"127.0.0.1", probeEndpoint.port()};
    TParametros parametros;
    RemotePrintStore store;
    PrinterListFake printSystem;
    LibuuidGuidGenerator guids;
    PrinterRegistry registry{store, parametros, printSystem, guids};
    // Begins at 5000 ms, so the 1000 checked after Run can only have been set by start-up.
    FakePollTimer timer{5000};
    RecordingMessageBoxes boxes;
    RecordingApplication application;
    Journal journal;
    RecordingNotices alertaErro{journal, "alertaErro"};
};

// The printers are in the table before the timer is enabled, at the online pace.
TEST_F(OnlineStartupDbTest, PublishesThePrintersThenEnablesTheTimer) {
    // A stale row of this computer; expecting 2 rows rather than 3 (1 old plus 2 new) shows that
    // start-up replaces the computer's rows instead of adding to them.
    m_server->insertPrinter(guid("old"), m_cnpj, "PC-A", "Removida");
    // Stays -1 if the timer is never enabled, which the check against 2 would catch.
    long long rowsAtEnable = -1;
    // The table as the first tick would see it.
    timer.onSetEnabled = [&](bool enabled) {
        if (enabled) {
            rowsAtEnable = publishedRows();
        }
    };
    OnlineStartup startup(probe, registry, timer, boxes, application, alertaErro);

    EXPECT_TRUE(startup.Run());

    EXPECT_EQ(rowsAtEnable, 2);
    EXPECT_TRUE(timer.Enabled());
    EXPECT_EQ(timer.Interval(), 1000);
    EXPECT_THAT(boxes.Shown(), IsEmpty());
    EXPECT_EQ(application.terminations, 0);
    // After publishing, start-up leaves no database session open.
    EXPECT_FALSE(store.DBConexaoServidorMobile.Connected());
}

// Whatever refuses the registration at start-up, a server that answers included, is told once
// and tried again at the ticks; once the cause is mended (a grant restored, an account enabled
// again, the printer list back) the next tick publishes the printers and goes on to poll at the
// online pace, with no restart.
TEST_F(OnlineStartupDbTest, ARefusedRegistrationHealsByItselfOnceItsCauseIsMended) {
    // breakIt and mendIt receive the case's scratch database; the printer-list case ignores it and
    // changes the fake instead.
    struct Case {
        const char* name;
        std::function<void(ScratchDatabase&)> breakIt;
        std::function<void(ScratchDatabase&)> mendIt;
        const char* said; // in the notice and the log
    };
    const Case cases[] = {
        {"the printer list refused",
         [this](ScratchDatabase&) { printSystem.refusal = "CUPS indisponível"; },
         [this](ScratchDatabase&) { printSystem.refusal.reset(); }, "CUPS indisponível"},
        {"the account locked", [](ScratchDatabase& db) { db.SetLocked(true); },
         [](ScratchDatabase& db) { db.SetLocked(false); }, "locked"},
        {"the INSERT on the printers taken away",
         [](ScratchDatabase& db) { db.Revoke("INSERT", "impressoras_remotas"); },
         [](ScratchDatabase& db) { db.Grant("INSERT", "impressoras_remotas"); },
         "INSERT command denied"},
    };
    // AppErro.txt is written under LOG of the current directory, which the scoped change restores
    // when the test ends.
    TemporaryDirectory folder;
    std::filesystem::create_directory(folder.path() / "LOG");
    const ScopedCurrentDirectory cwd(folder.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh scratch database for each case, so a revoked grant or a locked account cannot
        // carry over into the next case.
        ScratchDatabase database(AGENT_MARIADB_SOCKET, "GUID VARCHAR(38) NOT NULL");
        RemotePrintStore scratchStore(database.Settings());
        PrinterRegistry scratchRegistry(scratchStore, parametros, printSystem, guids);
        // The notices are shared across cases, so each case clears them before counting its own.
        alertaErro.shown.clear();
        OnlineStartup startup(probe, scratchRegistry, timer, boxes, application, alertaErro);
        c.breakIt(database);

        // Run returns true even though publishing fails, because the probe reached the internet.
        EXPECT_TRUE(startup.Run());
        EXPECT_FALSE(startup.CompleteRegistration());

        EXPECT_TRUE(timer.Enabled());
        // Run sets 1000 and this first failed retry doubles it to 2000.
        EXPECT_EQ(timer.Interval(), 2000);
        EXPECT_TRUE(startup.RegistrationPending());
        ASSERT_EQ(alertaErro.shown.size(), 1U);
        EXPECT_EQ(alertaErro.shown[0].caption, texts::kRegistrationPendingCaption);
        EXPECT_THAT(alertaErro.shown[0].text, testing::HasSubstr(c.said));
        // The log holds exactly one line: "Erro -> ", the notice text in the locale charset, then
        // CRLF.
        EXPECT_EQ(ReadFileBytes(folder.path() / "LOG" / "AppErro.txt"),
                  "Erro -> " + ToLocaleCharset(alertaErro.shown[0].text) + "\r\n");
        EXPECT_THAT(boxes.Shown(), IsEmpty());

        c.mendIt(database);
        EXPECT_TRUE(startup.CompleteRegistration());

        EXPECT_FALSE(startup.RegistrationPending());
        // Disabled because success hands the tick over to polling, which runs the timer itself;
        // the pace is back to 1000.
        EXPECT_FALSE(timer.Enabled()) << "the tick goes on to poll, which runs the timer";
        EXPECT_EQ(timer.Interval(), 1000);
        EXPECT_EQ(database.Server().count("SELECT COUNT(*) FROM impressoras_remotas"), 2);
        // Success adds no notice.
        EXPECT_EQ(alertaErro.shown.size(), 1U);
        EXPECT_EQ(application.terminations, 0);
    }
}

// Another failure than the one said is said in turn; the same one again is not.
TEST_F(OnlineStartupDbTest, AChangedFailureIsSaidAgain) {
    TemporaryDirectory folder;
    std::filesystem::create_directory(folder.path() / "LOG");
    const ScopedCurrentDirectory cwd(folder.path());
    OnlineStartup startup(probe, registry, timer, boxes, application, alertaErro);
    // Trace: Run fails at 1000 ms (first notice), a retry fails the same way at 2000 (silent), the
    // cause changes and the next retry is at 4000 (second notice), then the same cause again at
    // 8000 (silent).
    printSystem.refusal = "CUPS indisponível";
    startup.Run();
    startup.CompleteRegistration();
    printSystem.refusal = "Impressoras sendo atualizadas";
    startup.CompleteRegistration();
    startup.CompleteRegistration();

    ASSERT_EQ(alertaErro.shown.size(), 2U);
    EXPECT_EQ(alertaErro.shown[0].text, "CUPS indisponível");
    EXPECT_EQ(alertaErro.shown[1].text, "Impressoras sendo atualizadas");
    // Only the latest said failure remains in the log, not both.
    EXPECT_EQ(ReadFileBytes(folder.path() / "LOG" / "AppErro.txt"),
              "Erro -> Impressoras sendo atualizadas\r\n");
    // The pause keeps doubling across a changed failure rather than starting over.
    EXPECT_EQ(timer.Interval(), 8000);
}

// A server that presents at start-up a certificate the agent refuses, from another authority or
// for another name (a renewal gone wrong): the refusal is told once and the registration tried
// again at the ticks. Once the server presents its right certificate, the next tick publishes the
// printers and polls: the pending job is printed and marked, with no restart.
TEST(OnlineStartupTlsTest, ARefusedCertificateHealsOnceTheServerPresentsTheRightOne) {
    const std::filesystem::path tls = AGENT_DEV_TLS_DIR;
    // Whether a missing certificate or server skips or fails the test is decided by
    // AGENT_DB_REQUIRED.
    if (!std::filesystem::exists(tls / "other-authority.pem")) {
        AGENT_SKIP_OR_FAIL("AGENT_DB_REQUIRED",
                           "no dev certificates in " + tls.string() + " (dev/mariadb.sh start)");
    }
    if (const auto reason = PrivateMariadb::Unavailable()) {
        AGENT_SKIP_OR_FAIL("AGENT_DB_REQUIRED", *reason);
    }
    // Maps a certificate name to its .pem and -key.pem pair in the dev TLS folder.
    const auto certificate = [&tls](const std::string& name) {
        return PrivateMariadb::Certificate{tls / (name + ".pem"), tls / (name + "-key.pem")};
    };
    TemporaryDirectory folder;
    std::filesystem::create_directories(folder.path() / "LOG");
    std::filesystem::create_directories(folder.path() / "PDF");
    const ScopedCurrentDirectory cwd(folder.path());
    // Each case is one certificate the store refuses: one from another authority, one for another
    // name.
    for (const char* refused : {"other-authority", "other-name"}) {
        SCOPED_TRACE(refused);
        PrivateMariadb server(certificate(refused));
        const auto admin = ServerSide::Administrator(server.Socket(), "impressao_remota");
        admin->exec("CREATE TABLE impressoras_remotas (GUID VARCHAR(38) NOT NULL PRIMARY KEY, "
                    "CNPJ VARCHAR(14) NOT NULL, COMPUTADOR VARCHAR(64) NOT NULL, "
                    "IMPRESSORA VARCHAR(255) NOT NULL DEFAULT '')");
        admin->exec("CREATE TABLE impressoes_remotas (GUID VARCHAR(38) NOT NULL PRIMARY KEY, "
                    "CNPJ VARCHAR(14) NOT NULL, COMPUTADOR VARCHAR(64) NOT NULL, "
                    "IMPRESSORA VARCHAR(255) NOT NULL DEFAULT '', ARQUIVO LONGBLOB NULL, "
                    "IMPRIMIR CHAR(1) NOT NULL DEFAULT 'S')");
        // One pending job (IMPRIMIR 'S') for printer Balcao, which must not print while the
        // registration is refused.
        admin->insertJob("impressoes_remotas", "{NOTA}", "01234567000189", "PC-A", "nota fiscal",
                         "S", "Balcao");

        TParametros parametros{"01234567000189", "PC-A", "N", "N", "S"};
        // VerifyIdentity checks both the chain against ca.pem and the server's name, so either
        // refused certificate fails the connection.
        RemotePrintStore store(
            server.Settings(DatabaseTls::VerifyIdentity, (tls / "ca.pem").string()));
        PrinterListFake printerList;
        printerList.names = {"Balcao"};
        LibuuidGuidGenerator guids;
        PrinterRegistry registry(store, parametros, printerList, guids);
        LoopbackListener probeEndpoint;
        const ConnectivityProbe probe("127.0.0.1", probeEndpoint.port());
        RecordingMessageBoxes boxes;
        RecordingApplication application;
        PollerRig rig;
        PrintJobPoller poller = rig.MakePoller(parametros, probe, store);
        OnlineStartup startup(probe, registry, rig.timer, boxes, application, rig.alertaErro);
        // A tick as the agent runs it: the registration first, while it is pending.
        const auto tick = [&] {
            if (!startup.RegistrationPending() || startup.CompleteRegistration()) {
                poller.TimerEnviaMsgTimer();
            }
        };

        EXPECT_TRUE(startup.Run());
        // This tick's registration fails, so nothing is polled: no printers are published and the
        // job stays 'S'.
        tick();

        EXPECT_TRUE(startup.RegistrationPending());
        ASSERT_EQ(rig.alertaErro.shown.size(), 1U);
        EXPECT_THAT(rig.alertaErro.shown[0].text, testing::HasSubstr("TLS"));
        EXPECT_TRUE(rig.timer.Enabled());
        EXPECT_EQ(admin->count("SELECT COUNT(*) FROM impressoras_remotas"), 0);
        EXPECT_EQ(admin->count("SELECT COUNT(*) FROM impressoes_remotas WHERE IMPRIMIR = 'S'"), 1);

        server.ReplaceCertificate(certificate("server"));
        // Registration and poll now happen within this single tick.
        tick();

        EXPECT_FALSE(startup.RegistrationPending());
        EXPECT_EQ(admin->count("SELECT COUNT(*) FROM impressoras_remotas WHERE "
                               "IMPRESSORA = 'Balcao'"),
                  1);
        // A printed job is marked 'N' and its document cleared from ARQUIVO.
        EXPECT_EQ(admin->count("SELECT COUNT(*) FROM impressoes_remotas WHERE IMPRIMIR = 'N' AND "
                               "ARQUIVO IS NULL"),
                  1);
        EXPECT_THAT(rig.alerta.shown, ElementsAre(Notice{texts::kPrintedCaption, ""}));
        EXPECT_EQ(rig.alertaErro.shown.size(), 1U);
        EXPECT_TRUE(rig.timer.Enabled());
        EXPECT_EQ(rig.timer.Interval(), 1000);
        // Exactly one viewer start in the journal: the document was handed over once.
        EXPECT_EQ(std::count_if(rig.journal.begin(), rig.journal.end(),
                                [](const std::string& step) { return step.starts_with("start "); }),
                  1);
    }
}

} // namespace
