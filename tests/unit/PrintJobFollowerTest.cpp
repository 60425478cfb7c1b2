#include "printing/PrintJobFollower.h"

#include "support/PlatformFakes.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using std::chrono::milliseconds;
using std::chrono::minutes;
using std::chrono::seconds;
using State = WatchedJobState;

WatchedJobLook Seen(State state, std::vector<std::string> reasons = {}, std::string message = {}) {
    return {state, std::move(reasons), std::move(message)};
}

WatchedJob Job(const std::string& printer, int id) {
    return {printer, id, "{" + std::to_string(id) + "}.pdf"};
}

// A follower of one job and a clock, looked at as a tick would: every look is one step of
// `every`, and the troubles of all the looks are gathered.
struct OneJob {
    FakeClock clock;
    PrintJobFollower follower;
    std::vector<JobTrouble> troubles;

    OneJob() { follower.Follow("{G}", Job("Balcao", 7), clock.Now()); }

    void See(const WatchedJobLook& look, milliseconds after = seconds(2)) {
        clock.Advance(after);
        const auto asked = follower.Outstanding();
        const std::vector<WatchedJobLook> looks(asked.size(), look);
        for (JobTrouble& trouble : follower.Take(asked, looks, clock.Now())) {
            troubles.push_back(std::move(trouble));
        }
    }
};

// What one job's looks lead to: reported (at which look, as ended or stuck), forgotten silently,
// or still followed.
TEST(PrintJobFollowerTest, WeighsWhatTheLooksSay) {
    const auto printing = Seen(State::Printing);
    const auto noPaper = Seen(State::Printing, {"media-empty-error"});
    struct Step {
        WatchedJobLook look;
        milliseconds after;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        int reportedAtStep; // -1: never
        bool stuck;
        bool stillFollowed;
    };
    const Case cases[] = {
        {"completed: forgotten, nothing said",
         {{Seen(State::Waiting), seconds(1)},
          {printing, seconds(1)},
          {Seen(State::Completed), seconds(1)}},
         -1,
         false,
         false},
        {"aborted: reported at once",
         {{printing, seconds(1)}, {Seen(State::Aborted, {}, "falha"), seconds(1)}},
         1,
         false,
         false},
        {"cancelled: reported at once", {{Seen(State::Cancelled), seconds(1)}}, 0, false, false},
        {"held a minute less a second: nothing yet",
         {{Seen(State::Held), seconds(1)}, {Seen(State::Held), seconds(59)}},
         -1,
         false,
         true},
        {"held for a minute: stuck",
         {{Seen(State::Held), seconds(1)},
          {Seen(State::Held), seconds(30)},
          {Seen(State::Held), seconds(30)}},
         2,
         true,
         false},
        {"stopped for a minute: stuck",
         {{Seen(State::Stopped), seconds(1)}, {Seen(State::Stopped), seconds(60)}},
         1,
         true,
         false},
        {"printing out of paper for a minute: stuck",
         {{noPaper, seconds(1)}, {noPaper, seconds(60)}},
         1,
         true,
         false},
        {"waiting on a stopped printer for a minute: stuck",
         {{Seen(State::Waiting, {"printer-stopped"}), seconds(1)},
          {Seen(State::Waiting, {"printer-stopped"}), seconds(60)}},
         1,
         true,
         false},
        {"a warning is no trouble",
         {{Seen(State::Printing, {"toner-low-warning"}), seconds(1)},
          {Seen(State::Printing, {"toner-low-warning"}), seconds(90)}},
         -1,
         false,
         true},
        {"a trouble that clears starts the minute again",
         {{noPaper, seconds(1)},
          {noPaper, seconds(50)},
          {printing, seconds(5)},
          {noPaper, seconds(5)},
          {noPaper, seconds(59)}},
         -1,
         false,
         true},
        {"not found yet: still looked for",
         {{Seen(State::Unknown), seconds(1)}, {Seen(State::Unknown), seconds(60)}},
         -1,
         false,
         true},
        {"found, then gone: forgotten, nothing said",
         {{printing, seconds(1)}, {Seen(State::Unknown), seconds(1)}},
         -1,
         false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OneJob rig;
        int reportedAt = -1;
        for (std::size_t step = 0; step < c.steps.size(); ++step) {
            rig.See(c.steps[step].look, c.steps[step].after);
            if (!rig.troubles.empty() && reportedAt < 0) {
                reportedAt = static_cast<int>(step);
            }
        }
        EXPECT_EQ(reportedAt, c.reportedAtStep);
        ASSERT_LE(rig.troubles.size(), 1u) << "one report per job";
        if (!rig.troubles.empty()) {
            EXPECT_EQ(rig.troubles[0].guid, "{G}");
            EXPECT_EQ(rig.troubles[0].printer, "Balcao");
            EXPECT_EQ(rig.troubles[0].stuck, c.stuck);
            EXPECT_EQ(rig.troubles[0].look.state, c.steps[c.reportedAtStep].look.state);
        }
        EXPECT_EQ(rig.follower.Count(), c.stillFollowed ? 1u : 0u);
    }
}

// Nothing is followed for ever: a job never found is given up after findFor, one found but never
// ending after followFor; neither is reported.
TEST(PrintJobFollowerTest, GivesUpAfterItsLimits) {
    OneJob neverFound;
    neverFound.See(Seen(State::Unknown), minutes(2) - milliseconds(1));
    EXPECT_EQ(neverFound.follower.Count(), 1u);
    neverFound.clock.Advance(milliseconds(1));
    neverFound.follower.Expire(neverFound.clock.Now());
    EXPECT_EQ(neverFound.follower.Count(), 0u);

    OneJob neverEnds;
    for (int look = 0; look < 29; ++look) {
        neverEnds.See(Seen(State::Waiting), minutes(1));
    }
    EXPECT_EQ(neverEnds.follower.Count(), 1u);
    neverEnds.See(Seen(State::Waiting), minutes(1));
    EXPECT_EQ(neverEnds.follower.Count(), 0u);
    EXPECT_TRUE(neverFound.troubles.empty());
    EXPECT_TRUE(neverEnds.troubles.empty());
}

// A thousand jobs at most: each one beyond forgets the oldest, so five thousand hand-overs that
// never end hold no more than a thousand.
TEST(PrintJobFollowerTest, HoldsAThousandJobsAtMost) {
    FakeClock clock;
    PrintJobFollower follower;
    for (int id = 1; id <= 5000; ++id) {
        follower.Follow("{" + std::to_string(id) + "}", Job("Balcao", id), clock.Now());
        clock.Advance(milliseconds(10));
    }
    const auto asked = follower.Outstanding();
    ASSERT_EQ(asked.size(), 1000u);
    EXPECT_EQ(asked.front().job.id, 4001);
    EXPECT_EQ(asked.back().job.id, 5000);
}

// A look that comes back after its jobs changed is matched by ticket: a job forgotten meanwhile
// is passed over, and a job followed after the look was begun is not touched by it.
TEST(PrintJobFollowerTest, MatchesLooksToTheirJobsByTicket) {
    FakeClock clock;
    PrintJobFollower follower;
    follower.Follow("{A}", Job("Balcao", 1), clock.Now());
    follower.Follow("{B}", Job("Balcao", 2), clock.Now());
    const auto asked = follower.Outstanding();
    // {A} completes in a first look; {C} is handed over while a second look, begun before, runs.
    follower.Take({asked[0]}, {Seen(State::Completed)}, clock.Now());
    follower.Follow("{C}", Job("Balcao", 3), clock.Now());
    const auto troubles =
        follower.Take(asked, {Seen(State::Aborted), Seen(State::Aborted)}, clock.Now());
    ASSERT_EQ(troubles.size(), 1u);
    EXPECT_EQ(troubles[0].guid, "{B}");
    const auto left = follower.Outstanding();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].job.id, 3);
}

// A printer needs attention from its job's report until a job of its own handed over later ends
// without a report: it completes, it is seen and then let go (the Windows spooler drops a printed
// job), or it is never found (printed before the first look). An earlier job of the printer that
// completes afterwards clears nothing.
TEST(PrintJobFollowerTest, APrinterNeedsAttentionUntilALaterJobEndsWell) {
    FakeClock clock;
    PrintJobFollower follower;
    const auto take = [&](const std::vector<WatchedJobLook>& looks) {
        follower.Take(follower.Outstanding(), looks, clock.Now());
    };
    follower.Follow("{ANTES}", Job("Balcao", 1), clock.Now());
    follower.Follow("{A}", Job("Balcao", 2), clock.Now());
    follower.Follow("{B}", Job("Caixa", 3), clock.Now());
    take({Seen(State::Printing), Seen(State::Aborted), Seen(State::Cancelled)});
    EXPECT_EQ(follower.PrintersNeedingAttention(), (std::set<std::string>{"Balcao", "Caixa"}));

    take({Seen(State::Completed)}); // {ANTES}, handed over before {A}
    EXPECT_EQ(follower.PrintersNeedingAttention(), (std::set<std::string>{"Balcao", "Caixa"}));

    follower.Follow("{C}", Job("Caixa", 4), clock.Now());
    take({Seen(State::Completed)});
    EXPECT_EQ(follower.PrintersNeedingAttention(), (std::set<std::string>{"Balcao"}));

    follower.Follow("{D}", Job("Balcao", 5), clock.Now());
    take({Seen(State::Printing)});
    take({Seen(State::Unknown)});
    EXPECT_TRUE(follower.PrintersNeedingAttention().empty()) << "seen, then let go";

    follower.Follow("{E}", Job("Balcao", 6), clock.Now());
    take({Seen(State::Stopped)});
    clock.Advance(minutes(1));
    take({Seen(State::Stopped)});
    ASSERT_EQ(follower.PrintersNeedingAttention(), (std::set<std::string>{"Balcao"}));
    follower.Follow("{F}", Job("Balcao", 7), clock.Now());
    clock.Advance(minutes(2));
    follower.Expire(clock.Now());
    EXPECT_TRUE(follower.PrintersNeedingAttention().empty()) << "never found: printed at once";
    EXPECT_EQ(follower.Count(), 0u);
}

} // namespace
