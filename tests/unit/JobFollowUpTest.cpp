#include "printing/JobFollowUp.h"

#include "common/MessageTexts.h"
#include "support/PlatformFakes.h"
#include "support/PollUntil.h"

#include <atomic>
#include <future>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <vector>

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// A print system whose answers the test sets; it can be made to hold a look until released,
// or to fail. It follows jobs that have a number.
class ScriptedWatch : public PrintJobWatch {
public:
    bool CanFollow(const WatchedJob& job) const override { return job.id > 0; }
    std::vector<WatchedJobLook> Look(const std::vector<WatchedJob>& jobs) override {
        ++looks;
        inLook = true;
        if (hold) {
            release.get_future().wait_for(seconds(30));
        }
        inLook = false;
        if (unreachable) {
            throw PrintSystemError("o servidor de impressão não responde");
        }
        std::vector<WatchedJobLook> answers;
        const std::lock_guard lock(mutex);
        for (const WatchedJob& job : jobs) {
            const auto found = states.find(job.id);
            answers.push_back(found != states.end() ? found->second : WatchedJobLook{});
        }
        return answers;
    }
    void Set(int id, WatchedJobLook look) {
        const std::lock_guard lock(mutex);
        states[id] = std::move(look);
    }

    std::atomic<int> looks{0};
    std::atomic<bool> inLook{false};
    std::atomic<bool> hold{false};
    std::atomic<bool> unreachable{false};
    std::promise<void> release;

private:
    std::mutex mutex;
    std::map<int, WatchedJobLook> states;
};

struct Reported {
    std::string caption;
    std::string message;
};

class JobFollowUpTest : public testing::Test {
protected:
    void Tick() {
        followUp.Tick([this](const std::string& caption, const std::string& message) {
            reported.push_back({caption, message});
        });
    }
    // Ticks, a second apart, until something is reported or the time is up.
    bool TickUntilReported() {
        return PollUntil([this] {
            clock.Advance(seconds(1));
            Tick();
            return !reported.empty();
        });
    }

    FakeClock clock;
    ScriptedWatch watch;
    JobFollowUp followUp{watch, clock};
    std::vector<Reported> reported;
};

// An aborted job is reported once, with its printer, GUID and reason, and forgotten; a job the
// print system cannot find again (no number) is not followed at all.
TEST_F(JobFollowUpTest, ReportsAnAbortedJobOnce) {
    followUp.HandedOver("{SEM-NUMERO}", {"Balcao", 0, "{SEM-NUMERO}.pdf"});
    EXPECT_EQ(followUp.Follower().Count(), 0u);

    followUp.HandedOver("{ABORTADO}", {"Balcao", 41, "{ABORTADO}.pdf"});
    watch.Set(41, {WatchedJobState::Aborted, {}, "falha de teste"});
    ASSERT_TRUE(TickUntilReported());
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].caption, texts::kJobNotPrintedCaption);
    EXPECT_EQ(reported[0].message,
              "A impressora Balcao não imprimiu o registro {ABORTADO}: falha de teste");
    EXPECT_EQ(followUp.Follower().Count(), 0u);
    for (int tick = 0; tick < 5; ++tick) {
        clock.Advance(seconds(1));
        Tick();
    }
    EXPECT_EQ(reported.size(), 1u);
}

// A completed job is forgotten without a word; an unreachable print system is only asked again
// later and reports nothing.
TEST_F(JobFollowUpTest, SaysNothingOfACompletedJobNorOfAnUnreachableServer) {
    watch.unreachable = true;
    followUp.HandedOver("{BOM}", {"Balcao", 42, "{BOM}.pdf"});
    ASSERT_TRUE(PollUntil([this] {
        clock.Advance(seconds(1));
        Tick();
        return watch.looks >= 3;
    }));
    EXPECT_EQ(followUp.Follower().Count(), 1u);
    watch.unreachable = false;
    watch.Set(42, {WatchedJobState::Completed, {}, ""});
    ASSERT_TRUE(PollUntil([this] {
        clock.Advance(seconds(1));
        Tick();
        return followUp.Follower().Count() == 0;
    }));
    EXPECT_TRUE(reported.empty());
}

// A look that hangs holds up no tick, and no second look begins beside it; the ticks are asked
// no more often than every two seconds.
TEST_F(JobFollowUpTest, ALookThatHangsHoldsUpNoTick) {
    watch.hold = true;
    followUp.HandedOver("{LENTO}", {"Balcao", 43, "{LENTO}.pdf"});
    Tick();
    ASSERT_TRUE(PollUntil([this] { return watch.inLook.load(); }));
    for (int tick = 0; tick < 20; ++tick) {
        clock.Advance(seconds(1));
        Tick();
    }
    EXPECT_EQ(watch.looks, 1);
    watch.Set(43, {WatchedJobState::Completed, {}, ""});
    watch.hold = false;
    watch.release.set_value();
    ASSERT_TRUE(PollUntil([this] {
        Tick();
        return followUp.Follower().Count() == 0;
    }));

    // Two seconds between looks, counted on the clock the agent is given. The second look ends one
    // of two jobs, so that its answer is seen to have been collected before the clock moves on.
    watch.Set(44, {WatchedJobState::Completed, {}, ""});
    followUp.HandedOver("{OUTRO}", {"Balcao", 44, "{OUTRO}.pdf"});
    followUp.HandedOver("{TERCEIRO}", {"Balcao", 45, "{TERCEIRO}.pdf"});
    clock.Advance(seconds(2));
    Tick();
    ASSERT_TRUE(PollUntil([this] {
        Tick();
        return followUp.Follower().Count() == 1;
    }));
    EXPECT_EQ(watch.looks, 2);
    clock.Advance(milliseconds(1999));
    Tick();
    EXPECT_EQ(watch.looks, 2);
    clock.Advance(milliseconds(1));
    Tick();
    EXPECT_TRUE(PollUntil([this] { return watch.looks == 3; }));
}

} // namespace
