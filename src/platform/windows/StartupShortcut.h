#pragma once

#include <filesystem>
#include <string>

// The user's Startup folder (CSIDL_STARTUP, through SHGetSpecialFolderPathW): what is there starts
// when the user logs in.
std::filesystem::path StartupFolder();

// Writes "<name>.lnk" in the Startup folder: a shell link to the program, started in the working
// folder given, replacing a link of that name. Throws std::runtime_error naming the link when it
// cannot be written.
void WriteStartupShortcut(const std::string& name, const std::filesystem::path& program,
                          const std::filesystem::path& workingFolder);

// What a shell link holds, read back through IShellLinkW: its target and working folder.
struct ShortcutTarget {
    std::filesystem::path program;
    std::filesystem::path workingFolder;
};
ShortcutTarget ReadShortcut(const std::filesystem::path& link);
