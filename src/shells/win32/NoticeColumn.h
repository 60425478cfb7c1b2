#pragma once

#include <vector>
#include <windows.h>

// The notices on screen, stacked upwards from the bottom-left corner of the work area in the
// order they appeared. Both notice managers share one column so their notices never overlap.
class Win32NoticeColumn {
public:
    void Add(HWND notice);
    void Remove(HWND notice);
    // Puts the notices in place again, after one changed its size.
    void Restack() const;

private:
    std::vector<HWND> m_notices;
};
