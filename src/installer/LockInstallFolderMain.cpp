// The installer's helper: makes the install folder private to the installing user before the
// installer writes anything there.
// Usage: lock-install-folder.exe [/check] FOLDER REPORT
//   /check  only whether the folder would be taken; nothing is made or changed
// Status 0: done (taken). Status 1: refused or failed; REPORT then holds why, one line of UTF-16LE
// (what NSIS's FileReadUTF16LE reads). Status 2: wrong arguments.
#include "installer/InstallFolderLock.h"
#include "os/windows/Wide.h"

#include <cstdio>
#include <memory>
#include <string_view>
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

namespace {

struct LocalFreeDeleter {
    void operator()(void* memory) const { LocalFree(memory); }
};

void WriteReport(const wchar_t* report, const std::string& reason) {
    const std::wstring text = WideFromUtf8(reason);
    FILE* out = _wfopen(report, L"wb");
    if (out != nullptr) {
        std::fwrite(text.data(), sizeof(wchar_t), text.size(), out);
        std::fclose(out);
    }
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    int count = 0;
    const std::unique_ptr<wchar_t*, LocalFreeDeleter> arguments(
        CommandLineToArgvW(GetCommandLineW(), &count));
    const bool checkOnly =
        arguments && count == 4 && std::wstring_view(arguments.get()[1]) == L"/check";
    if (!arguments || count != (checkOnly ? 4 : 3)) {
        return 2;
    }
    const wchar_t* folder = arguments.get()[count - 2];
    const wchar_t* report = arguments.get()[count - 1];
    try {
        if (checkOnly) {
            CheckInstallFolder(std::filesystem::path(folder));
        } else {
            LockInstallFolder(std::filesystem::path(folder));
        }
        return 0;
    } catch (const std::exception& error) {
        WriteReport(report, error.what());
    }
    return 1;
}
