#pragma once

#include "support/Patience.h"

#include <chrono>
#include <csignal>
#include <functional>
#include <optional>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Runs body in a forked child and gives the status it exits with, or nothing when it has not
// ended within kPatience (it is then killed): for a call that might block its thread for ever,
// such as opening a FIFO that nobody reads.
inline std::optional<int> RunInChild(const std::function<int()>& body) {
    const pid_t child = ::fork();
    if (child == -1) {
        return std::nullopt;
    }
    if (child == 0) {
        int status = 1;
        try {
            status = body();
        } catch (...) {
        }
        ::_exit(status);
    }
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    int status = 0;
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return WIFEXITED(status) ? std::optional<int>(WEXITSTATUS(status)) : std::nullopt;
}
