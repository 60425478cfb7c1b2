// "Criar atalho" on Windows: the tray command writes the shell link "Servidor de impressão.lnk" in
// the user's Startup folder, which starts the program in its own folder, then confirms.
#include "common/MessageTexts.h"
#include "common/Utf8Path.h"
#include "platform/Autostart.h"
#include "platform/windows/StartupShortcut.h"
#include "support/FileContent.h"
#include "unit/TrayCommandsRig.h"

#include <gmock/gmock.h>

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

TEST_F(TrayCommandsTest, C1WritesTheStartupLinkToTheProgramInItsFolderThenConfirms) {
    const auto link = StartupFolder() / PathFromUtf8(std::string(autostart::kEntryName) + ".lnk");
    EXPECT_EQ(Utf8FromPath(link.filename()), "Servidor de impressão.lnk");
    struct RemoveAtEnd {
        std::filesystem::path path;
        ~RemoveAtEnd() {
            std::error_code ignored;
            std::filesystem::remove(path, ignored);
        }
    } removeAtEnd{link};
    const auto folder = m_rig.work.path() / PathFromUtf8("Servidor de impressão");
    const auto program = folder / "servidor-impressao.exe";
    std::filesystem::create_directory(folder);
    WriteFileBytes(program, "MZ");
    TrayCommands commands(m_rig.parametros, m_rig.boxes, m_rig.prompt, m_rig.application,
                          m_rig.timer, m_rig.alertaErro, m_rig.store, m_rig.registry, program);

    commands.C1Click();

    const ShortcutTarget target = ReadShortcut(link);
    EXPECT_EQ(Utf8FromPath(target.program), Utf8FromPath(program));
    // The program's folder, ending in a backslash.
    EXPECT_EQ(Utf8FromPath(target.workingFolder), Utf8FromPath(folder) + "\\");
    EXPECT_THAT(m_rig.boxes.Shown(), ElementsAre(texts::kShortcutCreated));
    EXPECT_THAT(m_rig.journal, IsEmpty()) << "the timer is not touched";
}

} // namespace
