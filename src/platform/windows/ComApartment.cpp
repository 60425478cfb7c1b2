#include "platform/windows/ComApartment.h"

#include <windows.h>
// After windows.h, which it needs.
#include <objbase.h>

ComApartment::ComApartment()
    // Without OLE 1's DDE, which the shell's own documentation asks of ShellExecute's callers.
    : m_started(
          SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {}

ComApartment::~ComApartment() {
    if (m_started) {
        CoUninitialize();
    }
}
