#pragma once

#include "support/TemporaryDirectory.h"

#include <filesystem>
#include <gtest/gtest.h>

// A fresh working folder per test, made the current directory, so the error log goes to its LOG
// folder. Shared by the portable cases and the POSIX-only ones, which form one test suite.
class ErrorLogTest : public testing::Test {
protected:
    std::filesystem::path Log() const { return folder.path() / "LOG" / "AppErro.txt"; }

    TemporaryDirectory folder;
    ScopedCurrentDirectory cwd{folder.path()};
};
