#pragma once

#include "platform/ComputerName.h"

// The computer's NetBIOS name, as GetComputerNameW gives it (at most 15 characters).
class WinComputerName : public ComputerName {
public:
    std::optional<std::string> Read() const override;
};
