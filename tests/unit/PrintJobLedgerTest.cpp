#include "printing/PrintJobLedger.h"

#include "support/PlatformFakes.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

using std::chrono::seconds;

// The pause after each failure doubles from 5 s and stops growing at 5 minutes; the job is due
// again exactly when its pause is over.
TEST(PrintJobLedgerTest, PausesDoubleUpToFiveMinutes) {
    FakeClock clock;
    PrintJobLedger ledger(clock);
    const std::vector<seconds> expected{seconds(5),   seconds(10),  seconds(20),  seconds(40),
                                        seconds(80),  seconds(160), seconds(300), seconds(300),
                                        seconds(300), seconds(300)};
    std::vector<seconds> pauses;
    for (std::size_t failure = 0; failure < expected.size(); ++failure) {
        EXPECT_TRUE(ledger.Due("job"));
        const seconds pause = ledger.Failed("job");
        pauses.push_back(pause);
        clock.Advance(pause - std::chrono::milliseconds(1));
        EXPECT_FALSE(ledger.Due("job"));
        clock.Advance(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(pauses, expected);
    // A hundred further failures keep the longest pause.
    for (int failure = 0; failure < 100; ++failure) {
        EXPECT_EQ(ledger.Failed("job"), seconds(300));
    }
}

// Jobs are remembered one by one: a job's failure puts off no other, and its mark forgets it.
TEST(PrintJobLedgerTest, EachJobIsRememberedOnItsOwn) {
    FakeClock clock;
    PrintJobLedger ledger(clock);
    ledger.Failed("a");
    ledger.HandedOver("b");
    EXPECT_FALSE(ledger.Due("a"));
    EXPECT_TRUE(ledger.Due("b"));
    EXPECT_TRUE(ledger.Due("c"));
    EXPECT_TRUE(ledger.AwaitsMarkOnly("b"));
    EXPECT_FALSE(ledger.AwaitsMarkOnly("a"));

    ledger.Marked("b");
    EXPECT_FALSE(ledger.AwaitsMarkOnly("b"));
    ledger.HandedOver("a"); // a job handed over after a failure: the mark is all that is left
    ledger.Marked("a");
    EXPECT_TRUE(ledger.Due("a"));
    EXPECT_EQ(ledger.Remembered(), 0U);
}

// A job of a table without a key is known by its GUID as well: under a new identity (a column
// changed by the server side) it still awaits its mark only, and its mark forgets both
// identities. A job known by its key alone is not taken for another job of the same GUID.
TEST(PrintJobLedgerTest, AJobKnownByItsGuidKeepsItsHandOverUnderANewIdentity) {
    FakeClock clock;
    PrintJobLedger ledger(clock);
    ledger.HandedOver("valores antigos", std::string("{NOTA}"));
    ledger.HandedOver("chave 7");

    EXPECT_FALSE(ledger.AwaitsMarkOnly("valores novos"));
    EXPECT_FALSE(ledger.AwaitsMarkOnly("valores novos", std::string("{OUTRA}")));
    EXPECT_TRUE(ledger.AwaitsMarkOnly("valores novos", std::string("{NOTA}")));
    EXPECT_TRUE(ledger.AwaitsMarkOnly("valores novos")) << "not remembered under its new identity";

    // The walk sees only the new identity: the job is not forgotten with the old one.
    ledger.BeginWalk();
    ledger.Seen("valores novos");
    ledger.Seen("chave 7");
    ledger.EndWalk();
    EXPECT_TRUE(ledger.AwaitsMarkOnly("valores novos", std::string("{NOTA}")));

    ledger.Marked("valores novos");
    EXPECT_FALSE(ledger.AwaitsMarkOnly("valores antigos", std::string("{NOTA}")));
    EXPECT_FALSE(ledger.AwaitsMarkOnly("valores novos", std::string("{NOTA}")));
    EXPECT_TRUE(ledger.AwaitsMarkOnly("chave 7"));
    ledger.Marked("chave 7");
    EXPECT_EQ(ledger.Remembered(), 0U);
}

// A walk that reached the end of the pending jobs forgets those it did not see: they are no
// longer pending. A walk cut short forgets nothing.
TEST(PrintJobLedgerTest, AWalkToTheEndForgetsTheJobsNoLongerPending) {
    FakeClock clock;
    PrintJobLedger ledger(clock);
    ledger.Failed("visto");
    ledger.Failed("sumiu");
    ledger.HandedOver("sumiu-tambem");

    ledger.BeginWalk();
    ledger.Seen("visto");
    EXPECT_EQ(ledger.Remembered(), 3U) << "forgotten before the walk ended";
    ledger.EndWalk();

    EXPECT_EQ(ledger.Remembered(), 1U);
    EXPECT_FALSE(ledger.Due("visto"));
    EXPECT_TRUE(ledger.Due("sumiu"));
    EXPECT_FALSE(ledger.AwaitsMarkOnly("sumiu-tambem"));

    ledger.ForgetAll();
    EXPECT_EQ(ledger.Remembered(), 0U);
}

} // namespace
