#pragma once

#include <algorithm>
#include <string_view>
#include <windows.h>

// Writes all of data to the open file, going on after partial writes; false (GetLastError set)
// on failure.
inline bool WriteAll(HANDLE file, std::string_view data) {
    while (!data.empty()) {
        const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(data.size(), 1U << 30));
        DWORD written = 0;
        if (!WriteFile(file, data.data(), piece, &written, nullptr)) {
            return false;
        }
        data.remove_prefix(written);
    }
    return true;
}
