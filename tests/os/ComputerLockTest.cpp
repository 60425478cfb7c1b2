// The computer's one-holder lock, on whichever system the tests run (Linux, or Windows under
// Wine), within one process, and the agent's start that takes it. Other processes holding it, and
// one that crashed while it did, are the platform suites' own tests.
#include "os/ComputerLock.h"

#include "agent/OneAgentPerComputer.h"
#include "common/MessageTexts.h"
#include "support/RecordingMessageBoxes.h"
#include "support/RunUnique.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// A lock name of this test's own, so that no agent running on this computer is disturbed.
std::string TestLockName(const char* what) {
    return std::string("ServidorImpressaoRemota.Teste.") + what + "." + std::to_string(RunUnique());
}

TEST(ComputerLockTest, OneHolderAtATimeAndFreeAgainOnceReleased) {
    const std::string name = TestLockName("um");
    ComputerLock::Outcome outcome = ComputerLock::Outcome::Unavailable;
    std::string reason;
    {
        auto first = ComputerLock::Take(name, outcome, reason);
        ASSERT_TRUE(first.has_value()) << reason;
        EXPECT_EQ(outcome, ComputerLock::Outcome::Taken);

        EXPECT_FALSE(ComputerLock::Take(name, outcome, reason).has_value());
        EXPECT_EQ(outcome, ComputerLock::Outcome::HeldByOther);

        // Another name is another lock.
        EXPECT_TRUE(ComputerLock::Take(name + ".outro", outcome, reason).has_value());
        EXPECT_EQ(outcome, ComputerLock::Outcome::Taken);

        // A moved lock is still held, once.
        auto moved = std::move(*first);
        first.reset();
        EXPECT_FALSE(ComputerLock::Take(name, outcome, reason).has_value());
        EXPECT_EQ(outcome, ComputerLock::Outcome::HeldByOther);
    }
    EXPECT_TRUE(ComputerLock::Take(name, outcome, reason).has_value()) << reason;
    EXPECT_EQ(outcome, ComputerLock::Outcome::Taken);
}

// The agent's start: the first one takes its place silently; a second one is told, once, that the
// computer's agent already runs, and may not run.
TEST(OneAgentPerComputerTest, ASecondAgentIsToldAndMayNotRun) {
    const std::string name = TestLockName("agente");
    RecordingMessageBoxes boxes;

    const AgentPlace first = TakeTheComputersAgentPlace(boxes, name);
    EXPECT_TRUE(first.mayRun);
    EXPECT_TRUE(first.lock.has_value());
    EXPECT_TRUE(boxes.Shown().empty());

    const AgentPlace second = TakeTheComputersAgentPlace(boxes, name);
    EXPECT_FALSE(second.mayRun);
    EXPECT_FALSE(second.lock.has_value());
    EXPECT_EQ(boxes.Shown(), std::vector<std::string>{texts::kAgentAlreadyRunning});
}

} // namespace
