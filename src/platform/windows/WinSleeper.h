#pragma once

#include "platform/Sleeper.h"

// Really waits, and meanwhile lets the thread's windows answer the messages that other threads
// and the system send them: a print cycle that waits is not a window that hangs, and the session's
// end (WM_QUERYENDSESSION) is answered at once. Posted messages (timer ticks, menu commands, input)
// wait for the message loop, so no other handler runs inside the wait.
class WinSleeper : public Sleeper {
public:
    void Sleep(std::chrono::milliseconds duration) override;
};
