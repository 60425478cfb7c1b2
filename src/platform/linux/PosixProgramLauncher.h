#pragma once

#include "platform/ProgramLauncher.h"

#include <sys/types.h>
#include <vector>

// Starts the program with posix_spawn, the parameter line split by SplitWindowsCommandLine, in
// a process group of its own (a terminal's Ctrl+C does not reach it), with standard input and
// output on /dev/null, no descriptor of the agent but those three, default signal handling and an
// empty signal mask. The programs it started that have ended are reaped at each start and when
// the launcher goes, with no thread waiting for any of them: a viewer that hangs costs its own
// process and nothing of the agent's. A program still running when the launcher goes is left to
// finish its printout.
class PosixProgramLauncher : public ProgramLauncher {
public:
    PosixProgramLauncher() = default;
    PosixProgramLauncher(const PosixProgramLauncher&) = delete;
    PosixProgramLauncher& operator=(const PosixProgramLauncher&) = delete;
    ~PosixProgramLauncher() override;

    void Start(const std::string& program, const std::string& parameterLine) override;

    // The programs started that have not been seen to end yet.
    std::size_t Running();

private:
    void ReapEnded();

    std::vector<pid_t> m_children;
};
