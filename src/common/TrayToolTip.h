#pragma once

#include <string>

// The tray icon's tooltip, which the agent keeps up to date: the application's title first.
class TrayToolTip {
public:
    virtual ~TrayToolTip() = default;
    virtual void SetToolTip(const std::string& text) = 0;
};
