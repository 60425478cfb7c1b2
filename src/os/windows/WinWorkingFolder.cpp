#include "os/WorkingFolder.h"
#include "os/windows/Wide.h"

#include <stdexcept>
#include <string>
#include <windows.h>

// GetCurrentDirectoryW itself: the C runtime's getcwd, behind std::filesystem::current_path,
// gives a wrong answer for a folder past MAX_PATH.
std::filesystem::path WorkingFolder() {
    std::wstring folder(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetCurrentDirectoryW(static_cast<DWORD>(folder.size()), folder.data());
        if (length == 0) {
            throw std::runtime_error("A pasta de trabalho não foi encontrada: " +
                                     WindowsErrorText(GetLastError()));
        }
        // Too small a buffer gives the size needed, terminating null included.
        if (length < folder.size()) {
            folder.resize(length);
            return folder;
        }
        folder.resize(length);
    }
}
