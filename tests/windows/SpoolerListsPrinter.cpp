// Whether the spooler lists a printer of the given name among the local ones (EnumPrintersW,
// level 4): exits 0 when it does, 1 when it does not, 2 on a bad call.
// Usage: SpoolerListsPrinter.exe NAME
#include <cwchar>
#include <string>
#include <vector>
#include <windows.h>
// After windows.h, which it needs.
#include <winspool.h>

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::fwprintf(stderr, L"usage: SpoolerListsPrinter.exe NAME\n");
        return 2;
    }
    DWORD needed = 0;
    DWORD count = 0;
    EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 4, nullptr, 0, &needed, &count);
    std::vector<BYTE> buffer(needed);
    if (needed > 0 &&
        !EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 4, buffer.data(), needed, &needed, &count)) {
        std::fwprintf(stderr, L"EnumPrintersW failed with error %lu\n", GetLastError());
        return 2;
    }
    const auto* printers = reinterpret_cast<const PRINTER_INFO_4W*>(buffer.data());
    for (DWORD i = 0; i < count; ++i) {
        if (printers[i].pPrinterName != nullptr &&
            std::wstring(printers[i].pPrinterName) == argv[1]) {
            return 0;
        }
    }
    return 1;
}
