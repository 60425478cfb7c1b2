#pragma once

#include <filesystem>
#include <string>

// The desktop's automatic start of the agent when the user logs in: on Linux an XDG autostart
// entry, on Windows a shell link in the user's Startup folder (one source file each).
namespace autostart {

inline constexpr const char* kEntryName = "Servidor de impressão";

// Makes log-in start the program in its own folder, where App.ini is found, replacing what an
// earlier call made under the same name. Throws std::runtime_error naming the file when it cannot
// be written.
void Write(const std::string& name, const std::filesystem::path& program);

} // namespace autostart
