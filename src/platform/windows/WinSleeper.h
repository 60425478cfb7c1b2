#pragma once

#include "platform/Sleeper.h"

// Really waits, with the system's Sleep.
class WinSleeper : public Sleeper {
public:
    void Sleep(std::chrono::milliseconds duration) override;
};
