#include "platform/windows/WinSleeper.h"

#include <windows.h>

void WinSleeper::Sleep(std::chrono::milliseconds duration) {
    ::Sleep(static_cast<DWORD>(duration.count() < 0 ? 0 : duration.count()));
}
