#include "platform/linux/AutostartEntry.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace autostart {

namespace {

std::filesystem::path ConfigHome() {
    if (const char* configured = std::getenv("XDG_CONFIG_HOME");
        configured != nullptr && *configured != '\0') {
        return configured;
    }
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0') {
        throw std::runtime_error("Pasta pessoal do usuário não definida (HOME)");
    }
    return std::filesystem::path(home) / ".config";
}

// Characters that make an Exec= argument need quoting under the freedesktop.org rules for the
// Exec key of desktop entries, blanks included (a carriage return is one to a shell's reader).
bool NeedsQuoting(char c) {
    switch (c) {
    case ' ':
    case '\t':
    case '\n':
    case '\r':
    case '"':
    case '\'':
    case '\\':
    case '>':
    case '<':
    case '~':
    case '|':
    case '&':
    case ';':
    case '$':
    case '*':
    case '?':
    case '#':
    case '(':
    case ')':
    case '`':
        return true;
    default:
        return false;
    }
}

// A string value of a desktop entry, escaped as freedesktop.org's format asks: the backslash
// itself, the line breaks and the tab, and a blank that would start the value (readers drop it).
std::string EscapeValue(const std::string& value) {
    std::string escaped;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c == '\\') {
            escaped += "\\\\";
        } else if (c == '\n') {
            escaped += "\\n";
        } else if (c == '\r') {
            escaped += "\\r";
        } else if (c == '\t') {
            escaped += "\\t";
        } else if (c == ' ' && i == 0) {
            escaped += "\\s";
        } else {
            escaped += c;
        }
    }
    return escaped;
}

} // namespace

std::filesystem::path Folder() {
    return ConfigHome() / "autostart";
}

std::string ExecArgument(const std::string& program) {
    bool quote = false;
    for (const char c : program) {
        quote = quote || NeedsQuoting(c);
    }
    // A literal percent sign is doubled whether quoted or not.
    std::string argument;
    if (quote) {
        argument += '"';
    }
    for (const char c : program) {
        if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) {
            argument += '\\';
        }
        argument += c;
        if (c == '%') {
            argument += '%';
        }
    }
    if (quote) {
        argument += '"';
    }
    return argument;
}

std::filesystem::path ProgramToStart(const std::filesystem::path& runningProgram) {
    if (const char* launcher = std::getenv(kLauncherVariable);
        launcher != nullptr && *launcher != '\0') {
        return launcher;
    }
    return runningProgram;
}

std::string EntryText(const std::filesystem::path& program) {
    // Readers check that the program exists before they expand "%%" to "%": a program whose path
    // holds a percent sign is started through env, which they do find.
    const std::string path = program.string();
    const std::string command =
        (path.find('%') != std::string::npos ? "env " : "") + ExecArgument(path);
    return std::string("[Desktop Entry]\n") + "Type=Application\n" + "Name=" + kEntryName + "\n" +
           "Exec=" + EscapeValue(command) + "\n" +
           "Path=" + EscapeValue(program.parent_path().string()) + "\n";
}

void Write(const std::string& name, const std::filesystem::path& program) {
    const std::filesystem::path folder = Folder();
    const std::filesystem::path file = folder / (name + ".desktop");
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << EntryText(program);
    out.close();
    if (!out) {
        throw std::runtime_error("Unable to write to " + file.string());
    }
}

} // namespace autostart
