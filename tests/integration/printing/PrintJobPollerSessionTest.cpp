#include "ConflictTrigger.h"
#include "PollerFixture.h"
#include "common/MessageTexts.h"
#include "printing/SessionKeeper.h"

#include <algorithm>
#include <gmock/gmock.h>
#include <mysqld_error.h>

using testing::ElementsAre;
using testing::IsEmpty;

using namespace poller_expectations;

namespace {

// How the poller's session with the database lasts: kept between cycles and renewed, or one for
// each cycle (the fixture's spread puts every pause and life halfway through its range).
class PrintJobPollerSessionTest : public PollerFixture {
protected:
    // The server's number for the session open after the cycle; 0 when none is.
    unsigned long sessionAfterCycle() {
        poller.TimerEnviaMsgTimer();
        return store.DBConexaoServidorMobile.SessionId();
    }
};

constexpr std::chrono::milliseconds kHalfLife =
    std::chrono::milliseconds(SessionKeeper::kShortestLife) +
    std::chrono::milliseconds(SessionKeeper::kLongestLife - SessionKeeper::kShortestLife) / 2;
constexpr std::chrono::milliseconds kHalfPause = SessionKeeper::kLongestReconnectPause / 2;

} // namespace

// A kept session serves the following cycles until its life is over; the cycle that sees it over
// ends it, and the next one opens another. With a session for each poll, no cycle leaves one
// open.
TEST_F(PrintJobPollerSessionTest, AKeptSessionServesTheNextCyclesUntilItsLifeIsOver) {
    const unsigned long first = sessionAfterCycle();
    if (!keptSession()) {
        EXPECT_EQ(first, 0U);
        EXPECT_EQ(sessionAfterCycle(), 0U);
        return;
    }
    ASSERT_NE(first, 0U);
    clock.Advance(kHalfLife - std::chrono::milliseconds(1));
    EXPECT_EQ(sessionAfterCycle(), first) << "the session did not outlive its cycle";

    clock.Advance(std::chrono::milliseconds(1));
    EXPECT_EQ(sessionAfterCycle(), 0U) << "the session outlived its life";

    const unsigned long second = sessionAfterCycle();
    EXPECT_NE(second, 0U);
    EXPECT_NE(second, first);
    EXPECT_THAT(alertaErro.shown, IsEmpty());
    EXPECT_EQ(journal.back(), "timer on 1000");
}

// A kept session the server killed between two cycles (as a restart or a broken link would end
// it) is found dead without a notice; the cycles during the pause that follows neither touch the
// database nor say anything, and the first one after it prints what came meanwhile.
TEST_F(PrintJobPollerSessionTest, AKeptSessionKilledBetweenCyclesIsOpenedAgainAfterThePause) {
    if (!keptSession()) {
        GTEST_SKIP() << "each cycle opens its own session: the kill meets none";
    }
    insertJob("antes", "pdf antes");
    const unsigned long killed = sessionAfterCycle();
    ASSERT_NE(killed, 0U);
    ASSERT_EQ(jobState(guid("antes")), kDone);
    m_server->exec("KILL " + std::to_string(killed));
    insertJob("depois", "pdf depois");

    journal.clear();
    poller.TimerEnviaMsgTimer();
    EXPECT_THAT(journal, ElementsAre("timer off", "timer on 1000"));
    EXPECT_FALSE(store.DBConexaoServidorMobile.Connected());

    clock.Advance(kHalfPause - std::chrono::milliseconds(1));
    journal.clear();
    poller.TimerEnviaMsgTimer();
    EXPECT_THAT(journal, ElementsAre("timer off", "timer on 1000"));
    EXPECT_FALSE(store.DBConexaoServidorMobile.Connected()) << "the pause touched the database";
    EXPECT_EQ(jobState(guid("depois")), Pending("pdf depois"));

    clock.Advance(std::chrono::milliseconds(1));
    journal.clear();
    poller.TimerEnviaMsgTimer();
    EXPECT_EQ(jobState(guid("depois")), kDone);
    EXPECT_NE(store.DBConexaoServidorMobile.SessionId(), killed);
    EXPECT_THAT(alerta.shown, ElementsAre(kPrinted, kPrinted));
    EXPECT_THAT(alertaErro.shown, IsEmpty());
    EXPECT_FALSE(std::filesystem::exists(logFile()));
}

// A session lost in the middle of a cycle is that cycle's failure, reported as before; a kept one
// is then opened again only after the pause, and the job handed over already is only marked.
TEST_F(PrintJobPollerSessionTest, ASessionLostDuringTheCycleIsReportedAndWaitsForThePause) {
    insertJob("j", "pdf j");
    // The mark meets a node out of the cluster twice: on its session, and on the fresh one.
    ConflictTrigger trigger(*m_server, "impressoes_remotas", "UPDATE", m_cnpj, ER_UNKNOWN_COM_ERROR,
                            2);

    poller.TimerEnviaMsgTimer();
    ASSERT_EQ(alertaErro.shown.size(), 1U);
    EXPECT_EQ(alertaErro.shown[0].caption, texts::kPrintFailedCaption);
    EXPECT_FALSE(store.DBConexaoServidorMobile.Connected());

    journal.clear();
    poller.TimerEnviaMsgTimer();
    if (keptSession()) {
        EXPECT_THAT(journal, ElementsAre("timer off", "timer on 1000")) << "no pause followed";
        EXPECT_EQ(jobState(guid("j")), Pending("pdf j"));
        clock.Advance(kHalfPause);
        poller.TimerEnviaMsgTimer();
    }
    EXPECT_EQ(jobState(guid("j")), kDone);
    EXPECT_EQ(std::count_if(journal.begin(), journal.end(),
                            [](const std::string& entry) { return entry.rfind("start ", 0) == 0; }),
              0)
        << "the document was handed over again";
    EXPECT_THAT(alerta.shown, ElementsAre(kPrinted));
    EXPECT_EQ(alertaErro.shown.size(), 1U);
}
