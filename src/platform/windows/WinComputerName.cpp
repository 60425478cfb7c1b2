/*
 * Reads the computer name into a buffer sized for the longest name plus its terminator.
 */
#include "platform/windows/WinComputerName.h"

#include "os/windows/Wide.h"

#include <windows.h>

std::optional<std::string> WinComputerName::Read() const {
    wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD length = MAX_COMPUTERNAME_LENGTH + 1;
    // On success length holds the character count without the terminator; an empty name is treated
    // as no name.
    if (!GetComputerNameW(name, &length) || length == 0) {
        return std::nullopt;
    }
    return Utf8FromWide(std::wstring_view(name, length));
}
