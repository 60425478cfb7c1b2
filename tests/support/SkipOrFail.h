#pragma once

#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <string>

// Inside SetUp or a test: a missing service skips the test, or fails it when the environment
// variable says the service is required (dev/test.sh sets them, so CI never skips).
#define AGENT_SKIP_OR_FAIL(requiredVariable, reason)                                               \
    do {                                                                                           \
        if (std::getenv(requiredVariable) != nullptr) {                                            \
            FAIL() << (reason);                                                                    \
        }                                                                                          \
        GTEST_SKIP() << (reason);                                                                  \
    } while (0)

// Inside SetUp or a test, the prologue of every test that prints through CUPS: given why CUPS
// cannot be used (UseDevCups, CupsServerUnnamed, ...), skips the test, or fails it when
// AGENT_CUPS_REQUIRED is set; given nothing, goes on.
#define AGENT_REQUIRE_CUPS(unusable)                                                               \
    do {                                                                                           \
        if (const std::optional<std::string> agentCupsUnusable = (unusable)) {                     \
            AGENT_SKIP_OR_FAIL("AGENT_CUPS_REQUIRED", *agentCupsUnusable);                         \
        }                                                                                          \
    } while (0)

// Why this process has no CUPS server named (CUPS_SERVER, which `dev/cups.sh env` sets), or
// nothing when it has one.
inline std::optional<std::string> CupsServerUnnamed() {
    const char* server = std::getenv("CUPS_SERVER");
    if (server != nullptr && *server != '\0') {
        return std::nullopt;
    }
    return "CUPS_SERVER is not set (dev/cups.sh start, then eval \"$(dev/cups.sh env)\")";
}
