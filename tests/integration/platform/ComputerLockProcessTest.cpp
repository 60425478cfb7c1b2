// The computer's lock across processes on Linux: held by another process it cannot be taken;
// once that process is killed, as a crash ends it, the lock is free at once, even while a program
// the holder had started (as the agent starts its print programs) still runs.
#include "agent/OneAgentPerComputer.h"
#include "os/ComputerLock.h"
#include "support/RecordingMessageBoxes.h"
#include "support/RunUnique.h"

#include <csignal>
#include <gtest/gtest.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

TEST(ComputerLockProcessTest, AKilledHolderLeavesNothingBehindNorDoesAProgramItStarted) {
    const std::string name =
        "ServidorImpressaoRemota.Teste.processos." + std::to_string(RunUnique());
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t holder = ::fork();
    ASSERT_NE(holder, -1);
    if (holder == 0) {
        ComputerLock::Outcome outcome = ComputerLock::Outcome::Unavailable;
        std::string reason;
        const auto lock = ComputerLock::Take(name, outcome, reason);
        pid_t program = -1;
        char sleepName[] = "sleep";
        char seconds[] = "120";
        char* arguments[] = {sleepName, seconds, nullptr};
        if (!lock || ::posix_spawnp(&program, "sleep", nullptr, nullptr, arguments, environ) != 0) {
            program = -1;
        }
        (void)!::write(report[1], &program, sizeof program);
        ::pause();
        ::_exit(0);
    }
    ::close(report[1]);
    pid_t program = -1;
    ASSERT_EQ(::read(report[0], &program, sizeof program), static_cast<ssize_t>(sizeof program));
    ::close(report[0]);
    ASSERT_GT(program, 0) << "the holder did not take the lock and start its program";

    ComputerLock::Outcome outcome = ComputerLock::Outcome::Unavailable;
    std::string reason;
    EXPECT_FALSE(ComputerLock::Take(name, outcome, reason).has_value());
    EXPECT_EQ(outcome, ComputerLock::Outcome::HeldByOther);

    ::kill(holder, SIGKILL);
    int status = 0;
    ::waitpid(holder, &status, 0);
    ASSERT_EQ(::kill(program, 0), 0) << "the holder's program is not running";

    EXPECT_TRUE(ComputerLock::Take(name, outcome, reason).has_value()) << reason;
    EXPECT_EQ(outcome, ComputerLock::Outcome::Taken);

    ::kill(program, SIGKILL);
}

// When the system cannot tell whether another agent runs (here: a name no socket can take), the
// agent runs rather than leave the computer without one, says why on standard error, and shows
// no box.
TEST(ComputerLockProcessTest, WhenTheSystemCannotTellTheAgentRunsAndSaysWhy) {
    const std::string unusable(200, 'x');
    ComputerLock::Outcome outcome = ComputerLock::Outcome::Taken;
    std::string reason;
    EXPECT_FALSE(ComputerLock::Take(unusable, outcome, reason).has_value());
    EXPECT_EQ(outcome, ComputerLock::Outcome::Unavailable);
    EXPECT_FALSE(reason.empty());

    RecordingMessageBoxes boxes;
    testing::internal::CaptureStderr();
    const AgentPlace place = TakeTheComputersAgentPlace(boxes, unusable);
    const std::string said = testing::internal::GetCapturedStderr();

    EXPECT_TRUE(place.mayRun);
    EXPECT_FALSE(place.lock.has_value());
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_NE(said.find("Não foi possível verificar se outro servidor de impressão"),
              std::string::npos)
        << said;
}

} // namespace
