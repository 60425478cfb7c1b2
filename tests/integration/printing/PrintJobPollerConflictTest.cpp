#include "ConflictTrigger.h"
#include "PollerFixture.h"
#include "common/MessageTexts.h"
#include "printing/database/MysqlErrors.h"

#include <algorithm>
#include <gmock/gmock.h>
#include <mysqld_error.h>

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

using namespace poller_expectations;

namespace {

// The poller's mark meeting what a cluster of servers (or a busy single one) answers besides
// success: a change that lost a conflict, a node that stops serving, a row deleted meanwhile.
class PrintJobPollerConflictTest : public PollerFixture {
protected:
    std::unique_ptr<ConflictTrigger> failMarks(unsigned code, int failures) {
        return std::make_unique<ConflictTrigger>(*m_server, "impressoes_remotas", "UPDATE", m_cnpj,
                                                 code, failures);
    }

    // How many times the job's document was handed to the viewer.
    long handOvers(const std::string& fullGuid) const {
        return std::count_if(journal.begin(), journal.end(), [&](const std::string& entry) {
            return entry.find(fullGuid) != std::string::npos && entry.rfind("start ", 0) == 0;
        });
    }
};

} // namespace

// A mark refused as having lost a conflict (a deadlock, a lock wait that timed out, a Galera
// node's certification failure) was rolled back: it is made again at once, and while a retry
// succeeds the operator sees only the printed notice and the log stays empty.
TEST_F(PrintJobPollerConflictTest, AMarkThatLosesAConflictIsMadeAgainAtOnceWithoutANotice) {
    struct Case {
        const char* name;
        unsigned code;
        int failures;
    };
    const Case cases[] = {
        {"deadlock once", ER_LOCK_DEADLOCK, 1},
        {"lock wait timed out twice", ER_LOCK_WAIT_TIMEOUT, 2},
        {"deadlock on every retry but the last", ER_LOCK_DEADLOCK, kConflictRetries},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        removeRows();
        journal.clear();
        alerta.shown.clear();
        insertJob("j", "pdf");
        const auto trigger = failMarks(row.code, row.failures);

        poller.TimerEnviaMsgTimer();

        EXPECT_EQ(trigger->Remaining(), 0) << "the mark was not tried as often as it failed";
        EXPECT_EQ(jobState(guid("j")), kDone);
        EXPECT_EQ(handOvers(guid("j")), 1);
        EXPECT_THAT(alerta.shown, ElementsAre(kPrinted));
        EXPECT_THAT(alertaErro.shown, IsEmpty());
        EXPECT_FALSE(std::filesystem::exists(logFile()));
        EXPECT_EQ(journal.back(), "timer on 1000");
    }
}

// A conflict that outlasts the retries counts as the cycle's failure, with its own message; the
// document, handed over already, is not handed over again: the next cycle only marks the job.
TEST_F(PrintJobPollerConflictTest,
       AConflictThatOutlastsTheRetriesFailsTheCycleAndTheNextMarksOnly) {
    insertJob("j", "pdf");
    const auto trigger = failMarks(ER_LOCK_DEADLOCK, kConflictRetries + 1);

    poller.TimerEnviaMsgTimer();

    EXPECT_EQ(trigger->Remaining(), 0);
    EXPECT_EQ(jobState(guid("j")), Pending("pdf"));
    ASSERT_EQ(alertaErro.shown.size(), 1U);
    EXPECT_EQ(alertaErro.shown[0].caption, texts::kPrintFailedCaption);
    EXPECT_THAT(alertaErro.shown[0].text, HasSubstr("conflito de teste"));
    EXPECT_THAT(alerta.shown, IsEmpty());
    EXPECT_TRUE(timer.Enabled());

    poller.TimerEnviaMsgTimer();

    EXPECT_EQ(jobState(guid("j")), kDone);
    EXPECT_EQ(handOvers(guid("j")), 1) << "the document was handed over twice";
    EXPECT_THAT(alerta.shown, ElementsAre(kPrinted));
    EXPECT_EQ(alertaErro.shown.size(), 1U);
}

// A cluster node that leaves the primary component refuses every statement (1047, "WSREP has not
// yet prepared node for application use"): the session is given up as a lost one, and the mark
// made on a fresh session, which a load balancer gives to a node that serves. As after a killed
// session, the jobs after it wait for the next cycle.
TEST_F(PrintJobPollerConflictTest, AMarkRefusedByANodeOutOfTheClusterIsMadeOnAFreshSession) {
    insertJob("a", "pdf a");
    insertJob("b", "pdf b");
    const auto trigger = failMarks(ER_UNKNOWN_COM_ERROR, 1);

    poller.TimerEnviaMsgTimer();

    EXPECT_EQ(trigger->Remaining(), 0);
    const bool aFirst = jobState(guid("a")) == kDone;
    EXPECT_EQ(jobState(guid(aFirst ? "a" : "b")), kDone);
    EXPECT_EQ(jobState(guid(aFirst ? "b" : "a")), Pending(aFirst ? "pdf b" : "pdf a"));
    EXPECT_THAT(alerta.shown, ElementsAre(kPrinted));
    EXPECT_THAT(alertaErro.shown, IsEmpty());
    EXPECT_FALSE(std::filesystem::exists(logFile()));

    poller.TimerEnviaMsgTimer();

    EXPECT_EQ(jobState(guid("a")), kDone);
    EXPECT_EQ(jobState(guid("b")), kDone);
    EXPECT_EQ(handOvers(guid("a")) + handOvers(guid("b")), 2);
    EXPECT_THAT(alertaErro.shown, IsEmpty());
}

// A job deleted on the server while its document was being handed over (the business
// application took it back, or a clearing command ran on another computer) has nothing left to
// mark: that is no failure. The jobs after it wait for the next cycle, as after any mark that
// ends the session.
TEST_F(PrintJobPollerConflictTest, AJobDeletedBeforeItsMarkIsNoFailure) {
    insertJob("a", "pdf a");
    insertJob("b", "pdf b");
    std::string deleted;
    launcher.onStart = [&] {
        if (deleted.empty()) {
            deleted = journal.back().find(guid("a")) != std::string::npos ? guid("a") : guid("b");
            m_server->exec("DELETE FROM impressoes_remotas WHERE GUID = " +
                           m_server->literal(deleted));
        }
    };

    poller.TimerEnviaMsgTimer();

    ASSERT_FALSE(deleted.empty());
    const std::string other = deleted == guid("a") ? guid("b") : guid("a");
    EXPECT_THAT(jobState(deleted), IsEmpty());
    EXPECT_EQ(jobState(other), Pending(other == guid("a") ? "pdf a" : "pdf b"));
    EXPECT_THAT(alerta.shown, ElementsAre(kPrinted));
    EXPECT_THAT(alertaErro.shown, IsEmpty());
    EXPECT_FALSE(std::filesystem::exists(logFile()));
    EXPECT_EQ(journal.back(), "timer on 1000");

    poller.TimerEnviaMsgTimer();

    EXPECT_EQ(jobState(other), kDone);
    EXPECT_EQ(handOvers(deleted), 1);
    EXPECT_EQ(handOvers(other), 1);
    EXPECT_THAT(alerta.shown, ElementsAre(kPrinted, kPrinted));
    EXPECT_THAT(alertaErro.shown, IsEmpty());
}
