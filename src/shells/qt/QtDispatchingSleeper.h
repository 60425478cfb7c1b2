#pragma once

#include "platform/Sleeper.h"

// Waits the whole time asked, and meanwhile runs the event loop, so that the agent's windows keep
// answering during a poll cycle's waits: the tray icon and its menu open, notices paint and close.
// A handler that would start work of its own meanwhile (a menu command) must put it off itself.
// Once the application is asked to quit, which ends every event loop, the rest of the wait is
// waited without events.
class QtDispatchingSleeper : public Sleeper {
public:
    void Sleep(std::chrono::milliseconds duration) override;
};
