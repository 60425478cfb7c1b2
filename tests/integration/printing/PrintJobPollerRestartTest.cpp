#include "PollerFixture.h"
#include "ServerRestart.h"
#include "agent/OnlineStartup.h"
#include "common/ErrorLog.h"
#include "common/MessageTexts.h"
#include "os/linux/LibuuidGuidGenerator.h"
#include "printing/PrinterRegistry.h"
#include "support/RecordingMessageBoxes.h"
#include "support/StartupFakes.h"

#include <cstdlib>
#include <gmock/gmock.h>

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// The poller while the local MariaDB is stopped and started again.
class PrintJobPollerRestartTest : public WithServerRestart<PollerFixture> {};

TEST_F(PrintJobPollerRestartTest, AStoppedServerFailsOneCycleAndTheNextOnePrints) {
    insertJob("antes", "pdf antes");
    poller.TimerEnviaMsgTimer();
    ASSERT_THAT(alerta.shown, ElementsAre(Notice{texts::kPrintedCaption, ""}));

    run("stop");
    // A kept session is found dead without a word; the operator hears of the server once the
    // pause is over and the new session cannot be opened.
    passLostKeptSession();
    journal.clear();
    poller.TimerEnviaMsgTimer();

    EXPECT_THAT(journal,
                ElementsAre("timer off", "timer on 1000", "alertaErro Erro ao imprimir registro"));
    ASSERT_EQ(alertaErro.shown.size(), 1U);
    EXPECT_EQ(alertaErro.shown[0].caption, texts::kPrintFailedCaption);
    EXPECT_FALSE(alertaErro.shown[0].text.empty());
    EXPECT_EQ(ReadFileBytes(logFile()),
              "Erro -> " + ToLocaleCharset(alertaErro.shown[0].text) + "\r\n");

    restartServerSide();
    insertJob("depois", "pdf depois");
    journal.clear();
    poller.TimerEnviaMsgTimer();

    EXPECT_THAT(journal,
                ElementsAre("timer off", "default Balcao", "sleep 500", sumatraLine(guid("depois")),
                            "sleep 500", "alerta Registro impresso com sucesso", "timer on 1000"));
    EXPECT_EQ(jobState(guid("depois")),
              (std::vector<std::optional<std::string>>{"N", std::nullopt}));
    EXPECT_EQ(alertaErro.shown.size(), 1U);
}

// Started while the database is stopped (it starts after the agent at log-in), the agent says so
// once, logs it, and keeps trying at each tick without a word more; once the server is up the
// printers are published and the next tick polls.
TEST_F(PrintJobPollerRestartTest, AStartWithTheServerStoppedRegistersOnceItIsUp) {
    LibuuidGuidGenerator guids;
    PrinterRegistry registry(store, parametros, printSystem, guids);
    RecordingMessageBoxes boxes;
    RecordingApplication application;
    OnlineStartup startup(probe, registry, timer, boxes, application, alertaErro);
    const auto published = [this] {
        return m_server->count("SELECT COUNT(*) FROM impressoras_remotas WHERE CNPJ = " +
                               m_server->literal(m_cnpj) + " AND COMPUTADOR = 'PC-A'");
    };

    run("stop");
    journal.clear();
    EXPECT_TRUE(startup.Run());

    EXPECT_TRUE(startup.RegistrationPending());
    EXPECT_TRUE(timer.Enabled());
    EXPECT_THAT(boxes.Shown(), IsEmpty()) << "no box waits for a click meanwhile";
    ASSERT_EQ(alertaErro.shown.size(), 1U);
    EXPECT_EQ(alertaErro.shown[0].caption, texts::kRegistrationPendingCaption);
    EXPECT_EQ(ReadFileBytes(logFile()),
              "Erro -> " + ToLocaleCharset(alertaErro.shown[0].text) + "\r\n");
    for (int tick = 0; tick < 2; ++tick) {
        EXPECT_FALSE(startup.CompleteRegistration());
        EXPECT_TRUE(startup.RegistrationPending());
        EXPECT_TRUE(timer.Enabled());
    }
    EXPECT_EQ(alertaErro.shown.size(), 1U) << "the operator was told more than once";

    restartServerSide();
    EXPECT_TRUE(startup.CompleteRegistration());

    EXPECT_FALSE(startup.RegistrationPending());
    EXPECT_EQ(published(), 2);
    EXPECT_EQ(alertaErro.shown.size(), 1U);
    EXPECT_EQ(application.terminations, 0);
}

// The server restarts while the document prints (between its hand-over and its mark): the mark
// is made at once on a fresh session, in the same cycle, and the document is not handed over
// again.
TEST_F(PrintJobPollerRestartTest, ARestartBetweenHandOverAndMarkMarksTheJobOnce) {
    insertJob("j", "pdf j");
    int handedOver = 0;
    launcher.onStart = [&] {
        ++handedOver;
        run("stop");
        run("start");
    };

    poller.TimerEnviaMsgTimer();

    restartServerSide(); // the test's own session went with the restart
    EXPECT_EQ(handedOver, 1);
    EXPECT_EQ(jobState(guid("j")), (std::vector<std::optional<std::string>>{"N", std::nullopt}))
        << "the mark did not land on a fresh session";
    EXPECT_THAT(alerta.shown, ElementsAre(Notice{texts::kPrintedCaption, ""}));
    EXPECT_THAT(alertaErro.shown, IsEmpty());

    poller.TimerEnviaMsgTimer();

    EXPECT_EQ(handedOver, 1) << "the document was handed over twice";
}

// A job's own failure ends the cycle as a success does: with the session closed when each cycle
// opens its own, so that a restart of the server before the job's retry costs nothing; with the
// session kept when it is kept, so that the restart costs one quiet cycle and the pause.
TEST_F(PrintJobPollerRestartTest, ARestartBeforeAFailedJobsRetryCostsItNothing) {
    insertJob("j", "pdf");
    launcher.failure = "SumatraPDF.exe não encontrado";
    poller.TimerEnviaMsgTimer();
    ASSERT_EQ(alertaErro.shown.size(), 1U);
    EXPECT_EQ(store.DBConexaoServidorMobile.Connected(), keptSession());

    run("stop");
    restartServerSide();
    launcher.failure.reset();
    clock.Advance(PrintJobLedger::kFirstPause);
    passLostKeptSession();
    poller.TimerEnviaMsgTimer();

    EXPECT_EQ(jobState(guid("j")), (std::vector<std::optional<std::string>>{"N", std::nullopt}));
    EXPECT_THAT(alerta.shown, ElementsAre(Notice{texts::kPrintedCaption, ""}));
    EXPECT_EQ(alertaErro.shown.size(), 1U);
    EXPECT_EQ(store.DBConexaoServidorMobile.Connected(), keptSession());
}

} // namespace
