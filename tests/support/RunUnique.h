#pragma once

#include <cstdint>
#include <random>

// A number drawn once per test process: tests running side by side, even the same test in two
// builds, mark what they make on shared services with different values.
inline std::uint64_t RunUnique() {
    static const std::uint64_t value = [] {
        std::random_device random;
        return (std::uint64_t{random()} << 32) ^ random();
    }();
    return value;
}
