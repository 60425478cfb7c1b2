/*
 * Decides whether this process may act as the computer's agent by taking the named computer lock.
 * A lock held by another agent is reported in a box and on standard error. A lock that could not
 * be checked is reported only on standard error.
 */
#include "agent/OneAgentPerComputer.h"

#include "common/MessageBoxes.h"
#include "common/MessageTexts.h"

#include <cstdio>

AgentPlace TakeTheComputersAgentPlace(MessageBoxes& boxes, const std::string& lockName) {
    ComputerLock::Outcome outcome = ComputerLock::Outcome::Unavailable;
    std::string reason;
    // mayRun starts true, and only HeldByOther clears it, so an Unavailable outcome still lets the
    // agent run, without a lock.
    AgentPlace place{true, ComputerLock::Take(lockName, outcome, reason)};
    if (outcome == ComputerLock::Outcome::HeldByOther) {
        place.mayRun = false;
        std::fprintf(stderr, "%s\n", texts::kAgentAlreadyRunning);
        boxes.ShowMessage(texts::kAgentAlreadyRunning);
    } else if (outcome == ComputerLock::Outcome::Unavailable) {
        std::fprintf(stderr,
                     "Não foi possível verificar se outro servidor de impressão está em execução "
                     "neste computador: %s\n",
                     reason.c_str());
    }
    return place;
}
