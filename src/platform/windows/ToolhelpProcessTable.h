#pragma once

#include "platform/ProcessTable.h"

// The running processes from a toolhelp snapshot (image names as szExeFile gives them), ended with
// TerminateProcess.
class ToolhelpProcessTable : public ProcessTable {
public:
    std::optional<std::vector<Entry>> Snapshot() const override;
    bool Terminate(int pid) override;
};
