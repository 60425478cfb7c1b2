#include "shells/win32/Win32ApplicationControl.h"

#include <windows.h>

void Win32ApplicationControl::Terminate() {
    m_terminated = true;
    PostQuitMessage(0);
}
