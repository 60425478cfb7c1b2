#pragma once

#include "platform/Autostart.h"

#include <filesystem>
#include <string>

// The Linux automatic start: an XDG autostart entry in the user's configuration,
// $XDG_CONFIG_HOME/autostart (~/.config/autostart when the variable is unset or empty). Write
// (declared with the other systems') writes Folder()/"<name>.desktop", creating the folder when
// missing.
namespace autostart {

// Set by the installed package's launcher to its own path: the launcher prepares the user's working
// folder and starts the agent there, so log-in must start it too, not the bare program.
inline constexpr const char* kLauncherVariable = "SERVIDOR_IMPRESSAO_INICIAR";

// What the entry starts: the launcher named by kLauncherVariable when it is set and not empty,
// the running program otherwise.
std::filesystem::path ProgramToStart(const std::filesystem::path& runningProgram);

// The autostart folder of the current user.
std::filesystem::path Folder();

// The entry's whole text for a program: it starts the program, with the program's folder as the
// working directory so that App.ini is found there. Values are escaped as freedesktop.org's
// desktop-entry format asks (\\ \n \r \t, \s for a leading blank). A program whose path holds a
// percent sign is started through env: readers look for the program before they turn "%%" into
// "%", and would not find it.
std::string EntryText(const std::filesystem::path& program);

// The program path as an Exec= argument: quoted, with \ " ` $ escaped, when it holds a blank or a
// reserved character; as it is otherwise. A percent sign is doubled either way.
std::string ExecArgument(const std::string& program);

} // namespace autostart
