/*
 * Turns the installer's four values into checked settings and writes them into App.ini through
 * IniFile. ParseDeploymentSettings refuses what the agent would refuse, with a message for the
 * person deploying; WriteDeploymentSettings then writes a missing file directly, or builds a
 * replacement next to an existing one and moves it into place.
 */
#include "installer/DeploymentSettings.h"

#include "agent/SettingsFile.h"
#include "common/IniFile.h"
#include "common/SoNumeros.h"
#include "common/Utf8Path.h"
#include "os/windows/Wide.h"

#include <algorithm>
#include <system_error>
#include <windows.h>

namespace {

// The characters the CNPJ dialog's mask shows beside the digits: its separators and the blank of
// an empty position.
bool IsMaskCharacter(char character) {
    return (character >= '0' && character <= '9') || character == '.' || character == '/' ||
           character == '-' || character == ' ';
}

std::string PrintOption(std::string_view key, std::string_view given, const std::string& unset) {
    // Empty takes the DeploymentSettings default passed as unset, e.g. N for ADOBE.
    if (given.empty()) {
        return unset;
    }
    // Case-sensitive: "s" is refused.
    if (given != "S" && given != "N") {
        throw DeploymentSettingsError("Valor inválido para " + std::string(key) + ": \"" +
                                      std::string(given) + "\". Use S ou N.");
    }
    return std::string(given);
}

void WriteAll(const std::filesystem::path& file, const DeploymentSettings& settings) {
    // Each WriteString reads and replaces the file on its own, so the four calls make four
    // rewrites.
    IniFile ini(file);
    ini.WriteString(settings::kSection, settings::kCnpj, settings.cnpj);
    ini.WriteString(settings::kSection, settings::kApagar, settings.apagar);
    ini.WriteString(settings::kSection, settings::kAdobe, settings.adobe);
    ini.WriteString(settings::kSection, settings::kSumatra, settings.sumatra);
}

} // namespace

DeploymentSettings ParseDeploymentSettings(std::string_view cnpj, std::string_view apagar,
                                           std::string_view adobe, std::string_view sumatra) {
    const std::string digits = SoNumeros(cnpj);
    // Both tests must pass: "12.345.678/0001-95" does, while "12a45678000195" fails the character
    // test whatever its digit count.
    if (digits.size() != 14 || !std::all_of(cnpj.begin(), cnpj.end(), IsMaskCharacter)) {
        throw DeploymentSettingsError("CNPJ inválido: \"" + std::string(cnpj) +
                                      "\". Informe os 14 dígitos do CNPJ (por exemplo "
                                      "12.345.678/0001-95 ou 12345678000195).");
    }
    DeploymentSettings settings;
    settings.cnpj = digits;
    settings.apagar = PrintOption(settings::kApagar, apagar, settings.apagar);
    settings.adobe = PrintOption(settings::kAdobe, adobe, settings.adobe);
    settings.sumatra = PrintOption(settings::kSumatra, sumatra, settings.sumatra);
    return settings;
}

SettingsOutcome WriteDeploymentSettings(const std::filesystem::path& folder,
                                        const DeploymentSettings& settings, bool replace) {
    const std::filesystem::path file = folder / "App.ini";
    std::error_code error;
    // On an error exists() returns false, so the file is then handled as absent.
    const bool exists = std::filesystem::exists(file, error);
    if (exists && !replace) {
        return SettingsOutcome::Kept;
    }
    if (!exists) {
        WriteAll(file, settings);
        return SettingsOutcome::Written;
    }
    // Written whole beside the old one, then moved over it.
    const std::filesystem::path fresh = folder / "App.ini.novo";
    // A leftover App.ini.novo is removed first: IniFile keeps lines it does not set, so stale ones
    // would pass into the new file.
    DeleteFileW(fresh.c_str());
    WriteAll(fresh, settings);
    if (!MoveFileExW(fresh.c_str(), file.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        // Read before DeleteFileW, which may change the last error.
        const DWORD code = GetLastError();
        DeleteFileW(fresh.c_str());
        throw std::runtime_error("Não foi possível substituir " + Utf8FromPath(file) + ": " +
                                 WindowsErrorText(code));
    }
    return SettingsOutcome::Replaced;
}
