#pragma once

#include <chrono>

// The agent reads the time through this, so tests can move it on without waiting.
class Clock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    virtual ~Clock() = default;

    // A monotonic time: only differences between two readings mean anything.
    virtual TimePoint Now() const = 0;
};

// The real monotonic clock.
class SteadyClock : public Clock {
public:
    TimePoint Now() const override { return std::chrono::steady_clock::now(); }
};
