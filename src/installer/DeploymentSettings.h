#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

// What a silent deployment puts in App.ini before the agent's first start, so that it starts
// without asking for the CNPJ: the company and the print options.
struct DeploymentSettings {
    std::string cnpj;         // the 14 digits
    std::string apagar = "N"; // the values the first-run capture writes, unless given
    std::string adobe = "N";
    std::string sumatra = "S";
};

// A value the installer was given that the agent would not take. what() is the text the person
// deploying reads, in Portuguese (UTF-8).
class DeploymentSettingsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Checks what the installer was given and turns it into the settings to write. The CNPJ passes as
// it passes the first-run dialog, whose digits must come to exactly 14 (SoNumeros), written with
// or without the dialog's punctuation ("12.345.678/0001-95" or "12345678000195"); any other
// character (a letter, a second CNPJ) refuses it rather than being dropped. Each print option is
// "S" or "N" (case as given matters: the agent compares with "S"), or empty for the first run's
// value.
DeploymentSettings ParseDeploymentSettings(std::string_view cnpj, std::string_view apagar,
                                           std::string_view adobe, std::string_view sumatra);

enum class SettingsOutcome {
    Written,  // there was no App.ini: it now holds the settings
    Replaced, // an App.ini was there and was replaced as a whole
    Kept,     // an App.ini was there and was left as it was
};

// Writes App.ini in the agent's folder as the first-run capture writes it: section PARAMETROS,
// keys CNPJ, APAGAR, ADOBE, SUMATRA in that order, through the agent's own settings writer (same
// encoding and line ends). An existing App.ini is kept unless replace is set; a replacement is
// made beside it and moved over it in one step, so a failure leaves the old one. Throws
// std::runtime_error naming the file when it cannot be written.
SettingsOutcome WriteDeploymentSettings(const std::filesystem::path& folder,
                                        const DeploymentSettings& settings, bool replace);
