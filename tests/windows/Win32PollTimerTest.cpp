#include "shells/win32/Win32PollTimer.h"

#include "Win32PumpUntil.h"

#include <chrono>
#include <gtest/gtest.h>
#include <optional>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A timer that notes when it ticked.
struct NotedTimer {
    int ticks = 0;
    std::optional<Clock::time_point> firstTick;
    Win32PollTimer timer{[this] {
        ++ticks;
        if (!firstTick) {
            firstTick = Clock::now();
        }
    }};
};

TEST(Win32PollTimer, TicksEveryIntervalTheFirstTimeOneIntervalAfterBeingEnabled) {
    NotedTimer noted;
    EXPECT_FALSE(noted.timer.Enabled());
    noted.timer.SetInterval(200);
    EXPECT_EQ(noted.timer.Interval(), 200);
    EXPECT_EQ(noted.timer.Enabled(), false) << "setting the interval does not enable it";

    const auto enabledAt = Clock::now();
    noted.timer.SetEnabled(true);
    EXPECT_TRUE(noted.timer.Enabled());
    ASSERT_TRUE(PumpUntil([&] { return noted.ticks >= 3; }));
    EXPECT_GE(*noted.firstTick - enabledAt, milliseconds(200)) << "ticked before its interval";
}

TEST(Win32PollTimer, DisabledTimerDoesNotTick) {
    NotedTimer noted;
    noted.timer.SetInterval(20);
    noted.timer.SetEnabled(true);
    ASSERT_TRUE(PumpUntil([&] { return noted.ticks >= 1; }));
    noted.timer.SetEnabled(false);
    EXPECT_FALSE(noted.timer.Enabled());
    const int ticksWhenDisabled = noted.ticks;
    // Changing the interval of a disabled timer does not start it either.
    noted.timer.SetInterval(10);

    // Long enough for several of its intervals, measured by a timer of its own.
    NotedTimer clock;
    clock.timer.SetInterval(50);
    clock.timer.SetEnabled(true);
    ASSERT_TRUE(PumpUntil([&] { return clock.ticks >= 5; }));
    EXPECT_EQ(noted.ticks, ticksWhenDisabled);
    EXPECT_FALSE(noted.timer.Enabled());
}

// Enabled at t0 with a long interval; at about t0 + 500 ms (a second timer's first tick) the
// interval is set again, or the timer enabled again. Only a new interval starts the count again.
TEST(Win32PollTimer, NewIntervalStartsTheCountAgainWhileEnablingAgainDoesNot) {
    constexpr int kInterval = 1000;
    struct Case {
        const char* name;
        void (*touch)(Win32PollTimer&);
        bool restarts;
    };
    const Case cases[] = {
        {"interval set", [](Win32PollTimer& timer) { timer.SetInterval(kInterval); }, true},
        {"enabled again", [](Win32PollTimer& timer) { timer.SetEnabled(true); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NotedTimer noted;
        noted.timer.SetInterval(kInterval);
        const auto enabledAt = Clock::now();
        noted.timer.SetEnabled(true);

        std::optional<Clock::time_point> touchedAt;
        Win32PollTimer toucher([&] {
            if (!touchedAt) {
                touchedAt = Clock::now();
                c.touch(noted.timer);
            }
        });
        toucher.SetInterval(kInterval / 2);
        toucher.SetEnabled(true);

        ASSERT_TRUE(PumpUntil([&] { return noted.firstTick.has_value(); }));
        ASSERT_TRUE(touchedAt.has_value()) << "ticked before it was touched";
        if (c.restarts) {
            EXPECT_GE(*noted.firstTick - *touchedAt, milliseconds(kInterval));
        } else {
            // Counted from t0; a tick counted from the touch would come half an interval later.
            EXPECT_LT(*noted.firstTick - enabledAt,
                      (*touchedAt - enabledAt) + milliseconds(kInterval));
        }
        EXPECT_TRUE(noted.timer.Enabled());
    }
}

} // namespace
