#include "platform/Autostart.h"
#include "platform/windows/StartupShortcut.h"

namespace autostart {

// A shell link "<name>.lnk" in the Startup folder, started in the program's folder, which is
// written with a trailing backslash ("C:\Servidor\"; a drive's root keeps its one).
void Write(const std::string& name, const std::filesystem::path& program) {
    WriteStartupShortcut(name, program, program.parent_path() / "");
}

} // namespace autostart
