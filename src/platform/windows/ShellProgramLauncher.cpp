#include "platform/windows/ShellProgramLauncher.h"

#include "os/windows/Wide.h"

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

void ShellProgramLauncher::Start(const std::string& program, const std::string& parameterLine) {
    const auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", WideFromUtf8(program).c_str(),
                      WideFromUtf8(parameterLine).c_str(), nullptr, SW_HIDE));
    // The return value is above 32 on success; below, an error code.
    if (result <= 32) {
        throw ProgramLaunchError("Não foi possível iniciar " + program + ": " +
                                 WindowsErrorText(static_cast<unsigned long>(result)));
    }
}
