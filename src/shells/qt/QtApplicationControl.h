#pragma once

#include "common/ApplicationControl.h"

// The Qt application object's quit request. It ends every running event loop, a modal box's or
// dialog's included, and a request made before the main loop runs is remembered, so the process
// entry can end without ever entering the loop.
class QtApplicationControl : public ApplicationControl {
public:
    void Terminate() override;
    bool Terminated() const override { return m_terminated; }

private:
    bool m_terminated = false;
};
