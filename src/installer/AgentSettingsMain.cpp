// The installer's helper for a silent deployment: checks and writes App.ini with the agent's own
// rules and writer, and makes the agent start at log-in with the agent's own shell link.
// Usage:
//   agent-settings.exe /check CNPJ APAGAR ADOBE SUMATRA REPORT
//       whether the values would be taken; nothing is written
//   agent-settings.exe /write FOLDER CNPJ APAGAR ADOBE SUMATRA KEEP|REPLACE REPORT
//       App.ini in FOLDER; an existing one is kept (KEEP) or replaced (REPLACE)
//   agent-settings.exe /autostart PROGRAM REPORT
//       the link that the agent's "Criar atalho para iniciar automáticamente" writes, to PROGRAM
// An empty print option (APAGAR, ADOBE, SUMATRA) takes the first run's value.
// Status 0: done; REPORT then holds what was done. Status 1: failed. Status 3: a value the agent
// would not take. After 1 and 3 REPORT holds why. Status 2: wrong arguments. REPORT is one line
// of UTF-16LE (what NSIS's FileReadUTF16LE reads).
#include "common/Utf8Path.h"
#include "installer/DeploymentSettings.h"
#include "os/windows/Wide.h"
#include "platform/Autostart.h"

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <vector>
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

namespace {

constexpr int kDone = 0;
constexpr int kFailed = 1;
constexpr int kWrongArguments = 2;
constexpr int kRefused = 3;

struct LocalFreeDeleter {
    void operator()(void* memory) const { LocalFree(memory); }
};

void WriteReport(const std::wstring& report, const std::string& line) {
    const std::wstring text = WideFromUtf8(line);
    FILE* out = _wfopen(report.c_str(), L"wb");
    if (out != nullptr) {
        std::fwrite(text.data(), sizeof(wchar_t), text.size(), out);
        std::fclose(out);
    }
}

DeploymentSettings Parse(const std::vector<std::wstring>& values) {
    return ParseDeploymentSettings(Utf8FromWide(values[0]), Utf8FromWide(values[1]),
                                   Utf8FromWide(values[2]), Utf8FromWide(values[3]));
}

std::string Run(const std::vector<std::wstring>& arguments) {
    const std::wstring_view command = arguments[0];
    if (command == L"/check") {
        const DeploymentSettings settings = Parse({arguments.begin() + 1, arguments.begin() + 5});
        return "CNPJ " + settings.cnpj;
    }
    if (command == L"/write") {
        const std::filesystem::path folder(arguments[1]);
        const DeploymentSettings settings = Parse({arguments.begin() + 2, arguments.begin() + 6});
        const std::filesystem::path file = folder / "App.ini";
        switch (WriteDeploymentSettings(folder, settings, arguments[6] == L"REPLACE")) {
        case SettingsOutcome::Written:
            return Utf8FromPath(file) + " gravado com o CNPJ " + settings.cnpj + ".";
        case SettingsOutcome::Replaced:
            return Utf8FromPath(file) + " substituído, com o CNPJ " + settings.cnpj + ".";
        case SettingsOutcome::Kept:
            break;
        }
        return Utf8FromPath(file) + " já existe e foi mantido como estava.";
    }
    const std::filesystem::path program(arguments[1]);
    try {
        autostart::Write(autostart::kEntryName, program);
    } catch (const std::exception& error) {
        throw std::runtime_error(
            std::string("Não foi possível criar o atalho de início automático: ") + error.what());
    }
    return "Início automático com o Windows: " + Utf8FromPath(program) + ".";
}

bool WellFormed(const std::vector<std::wstring>& arguments) {
    if (arguments.empty()) {
        return false;
    }
    const std::wstring_view command = arguments[0];
    const std::size_t count = arguments.size();
    return (command == L"/check" && count == 6) ||
           (command == L"/write" && count == 8 &&
            (arguments[6] == L"KEEP" || arguments[6] == L"REPLACE")) ||
           (command == L"/autostart" && count == 3);
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    int count = 0;
    const std::unique_ptr<wchar_t*, LocalFreeDeleter> argv(
        CommandLineToArgvW(GetCommandLineW(), &count));
    if (!argv || count < 2) {
        return kWrongArguments;
    }
    const std::vector<std::wstring> arguments(argv.get() + 1, argv.get() + count);
    if (!WellFormed(arguments)) {
        return kWrongArguments;
    }
    const std::wstring& report = arguments.back();
    try {
        WriteReport(report, Run(arguments));
        return kDone;
    } catch (const DeploymentSettingsError& error) {
        WriteReport(report, error.what());
        return kRefused;
    } catch (const std::exception& error) {
        WriteReport(report, error.what());
    }
    return kFailed;
}
