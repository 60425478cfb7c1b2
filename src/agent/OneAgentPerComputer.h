#pragma once

#include "os/ComputerLock.h"

#include <optional>
#include <string>

class MessageBoxes;

// The name of the lock that the computer's one agent holds.
inline constexpr const char* kAgentLockName = "ServidorImpressaoRemota.Agente";

// Whether this process may run as the computer's agent, and the lock it then holds for its whole
// life (none where the system could not tell).
struct AgentPlace {
    bool mayRun = false;
    std::optional<ComputerLock> lock;
};

// Jobs are addressed to the computer, so a second agent on it (started again, or in another
// user's session of a terminal server) would hand the same jobs over twice. Takes the computer's
// agent lock. When another agent holds it, says so in one box and on standard error, and this
// one may not run: the caller ends with status 0 without reading its settings or touching the
// database or the printers. When the system cannot tell, the agent runs, saying why on standard
// error.
AgentPlace TakeTheComputersAgentPlace(MessageBoxes& boxes,
                                      const std::string& lockName = kAgentLockName);
