#pragma once

#include <chrono>

// How long a test waits for what another thread, process, server or X server does at its own
// pace. A bound for a loaded 2-core machine (CI shares its cores), not the time it is expected to
// take: every wait ends as soon as its condition holds, so only a failing test pays it.
inline constexpr std::chrono::seconds kPatience{60};
inline constexpr int kPatienceMs = static_cast<int>(kPatience.count() * 1000);
