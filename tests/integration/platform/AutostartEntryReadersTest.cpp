// The autostart entry as real readers of desktop entries take it: desktop-file-validate (the
// freedesktop.org checker) finds nothing wrong, and GLib's launcher, on which the session
// autostart of GNOME and XFCE is built (here through `gio launch`), starts the program in its own
// folder, for folders holding every character the entry's rules reserve.
#include "platform/linux/AutostartEntry.h"
#include "support/FileContent.h"
#include "support/PollUntil.h"
#include "support/SkipOrFail.h"
#include "support/TemporaryDirectory.h"
#include "unit/TrayCommandsRig.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace {

bool Installed(const char* tool) {
    return std::system(("command -v " + std::string(tool) + " >/dev/null").c_str()) == 0;
}

std::string QuotedForShell(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

TEST(AutostartEntryReadersTest, ReadersStartTheProgramInItsFolderWhateverThePath) {
    for (const char* tool : {"gio", "desktop-file-validate"}) {
        if (!Installed(tool)) {
            AGENT_SKIP_OR_FAIL("AGENT_TOOLS_REQUIRED",
                               std::string(tool) + " is not installed (dev/install-packages.sh)");
        }
    }
    TemporaryDirectory root;
    ScopedEnvironment config("XDG_CONFIG_HOME", (root.path() / "config").string());
    const std::filesystem::path marker = root.path() / "started.txt";
    const std::string folders[] = {
        "Servidor de impressão",
        "100% pronto",
        "barra\\invertida",
        "aspas \"duplas\" e 'simples'",
        "$HOME `cmd` ; & | < > * ? # ( ) ~ =",
        "cr\rno meio",
        "tab\tno meio",
        " começa com espaço",
        "%f %u %% fim%",
    };
    for (const std::string& name : folders) {
        SCOPED_TRACE(name);
        const std::filesystem::path folder = root.path() / name;
        std::filesystem::create_directories(folder);
        const std::filesystem::path program = folder / "servidor-impressao";
        // The program tells where it ran and what it was called, in one step (a rename).
        const std::string written = QuotedForShell(marker.string() + ".tmp");
        WriteFileBytes(program, "#!/bin/sh\n{ pwd; printf '%s\\n' \"$0\"; } > " + written +
                                    " && mv " + written + " " + QuotedForShell(marker.string()) +
                                    "\n");
        std::filesystem::permissions(program, std::filesystem::perms::owner_all);
        std::filesystem::remove(marker);
        autostart::Write(autostart::kEntryName, program);
        const std::filesystem::path entry =
            autostart::Folder() / (std::string(autostart::kEntryName) + ".desktop");

        const std::string validation = (root.path() / "validation.txt").string();
        EXPECT_EQ(std::system(("desktop-file-validate " + QuotedForShell(entry.string()) + " >" +
                               QuotedForShell(validation) + " 2>&1")
                                  .c_str()),
                  0)
            << ReadFileBytes(validation);
        EXPECT_EQ(ReadFileBytes(validation), "");
        EXPECT_EQ(
            std::system(
                ("gio launch " + QuotedForShell(entry.string()) + " >/dev/null 2>&1").c_str()),
            0)
            << ReadFileBytes(entry);

        if (!PollUntil([&] { return std::filesystem::exists(marker); })) {
            ADD_FAILURE() << "the program was not started; the entry:\n" << ReadFileBytes(entry);
            continue;
        }
        EXPECT_EQ(ReadFileBytes(marker), folder.string() + "\n" + program.string() + "\n");
    }
}

} // namespace
