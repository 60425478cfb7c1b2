#pragma once

#include "platform/WindowCloser.h"

// FindWindowW by the exact title, then WM_CLOSE posted to it.
class WinWindowCloser : public WindowCloser {
public:
    bool RequestClose(const std::string& title) override;
};
