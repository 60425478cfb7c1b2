#pragma once

#include "platform/ProgramLauncher.h"

// ShellExecuteW's "open" of the program with the parameter line, in the current directory, hidden.
class ShellProgramLauncher : public ProgramLauncher {
public:
    void Start(const std::string& program, const std::string& parameterLine) override;
};
