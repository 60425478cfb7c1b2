// Reads a shell link through the shell's own link object, as Windows does when it follows it, and
// prints what it holds, in UTF-8, one field a line:
//   target: <the target path>
//   folder: <the working directory>
//   arguments: <the arguments>
// Usage: E2eShortcutReader.exe <link.lnk>. Exits 1 when the link cannot be loaded.
#include <cstdio>
#include <iterator>
#include <string>
#include <windows.h>
// After windows.h, which they need.
#include <objbase.h>
#include <objidl.h>
#include <shlobj.h>
#include <shobjidl.h>

namespace {

std::string Utf8(const wchar_t* wide) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1) {
        return {};
    }
    std::string utf8(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, utf8.data(), size, nullptr, nullptr);
    utf8.resize(static_cast<std::size_t>(size) - 1);
    return utf8;
}

int Read(const wchar_t* linkPath) {
    IShellLinkW* link = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&link)))) {
        std::fprintf(stderr, "no shell link object\n");
        return 1;
    }
    IPersistFile* file = nullptr;
    int status = 1;
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) &&
        SUCCEEDED(file->Load(linkPath, STGM_READ))) {
        wchar_t target[MAX_PATH * 4] = {};
        wchar_t folder[MAX_PATH * 4] = {};
        wchar_t arguments[MAX_PATH * 4] = {};
        // The raw path: no resolution, no search for a moved target.
        link->GetPath(target, static_cast<int>(std::size(target)), nullptr, SLGP_RAWPATH);
        link->GetWorkingDirectory(folder, static_cast<int>(std::size(folder)));
        link->GetArguments(arguments, static_cast<int>(std::size(arguments)));
        std::printf("target: %s\nfolder: %s\narguments: %s\n", Utf8(target).c_str(),
                    Utf8(folder).c_str(), Utf8(arguments).c_str());
        status = 0;
    } else {
        std::fprintf(stderr, "the link cannot be loaded\n");
    }
    if (file != nullptr) {
        file->Release();
    }
    link->Release();
    return status;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: E2eShortcutReader.exe <link.lnk>\n");
        return 2;
    }
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const int status = Read(argv[1]);
    CoUninitialize();
    std::fflush(stdout);
    return status;
}
