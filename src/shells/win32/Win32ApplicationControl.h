#pragma once

#include "common/ApplicationControl.h"

// The Win32 application's quit request: WM_QUIT for the thread's message loop. A modal box or
// dialog on screen ends its own loop on WM_QUIT and passes it on, so a request during start-up
// ends what is showing, and the process entry sees the request and never enters its loop.
class Win32ApplicationControl : public ApplicationControl {
public:
    void Terminate() override;
    bool Terminated() const override { return m_terminated; }

private:
    bool m_terminated = false;
};
