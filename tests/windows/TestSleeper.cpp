// A program that only waits, started by the Windows platform tests under other names (Acrobat.exe,
// ACROBAT.EXE, AcroRd32.exe) so that the process table has something real to find and end.
#include <windows.h>

int main() {
    Sleep(120000);
    return 0;
}
