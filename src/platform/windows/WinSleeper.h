#pragma once

#include "platform/Sleeper.h"

// Waits the whole time asked, and meanwhile runs the thread's message loop, so that a poll cycle
// that waits is not a window that hangs: the tray icon and its menu answer, notices paint and
// close, and the session's end (WM_QUERYENDSESSION) is answered at once. A handler that would
// start work of its own meanwhile (a menu command) must put it off itself. A quit request
// (WM_QUIT) that comes meanwhile ends the dispatching; it is posted again for the message loop
// once the wait is over.
class WinSleeper : public Sleeper {
public:
    void Sleep(std::chrono::milliseconds duration) override;
};
