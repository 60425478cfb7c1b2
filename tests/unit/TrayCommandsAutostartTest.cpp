// The Linux automatic start: the XDG autostart entry that "Criar atalho" writes.
#include "TrayCommandsRig.h"
#include "agent/TrayCommands.h"
#include "common/MessageTexts.h"
#include "platform/linux/AutostartEntry.h"
#include "support/FileContent.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

namespace {

// The expected entry for the rig's default program: Exec names the program, Path its parent
// folder, every line ending in LF.
const std::string kEntry = "[Desktop Entry]\n"
                           "Type=Application\n"
                           "Name=Servidor de impressão\n"
                           "Exec=/opt/servidor/servidor-impressao\n"
                           "Path=/opt/servidor\n";

// Per the cases, a blank or ';' wraps the path in double quotes; inside them '"', '$', '`' and '\'
// each get a backslash; '%' is doubled and alone causes no quoting.
TEST(AutostartExecArgumentTest, QuotesOnlyWhatTheDesktopEntryRulesRequire) {
    struct Case {
        const char* program;
        const char* argument;
    };
    const Case cases[] = {
        {"/opt/servidor/servidor-impressao", "/opt/servidor/servidor-impressao"},
        {"/home/ana/Servidor de impressão/servidor",
         "\"/home/ana/Servidor de impressão/servidor\""},
        {"/opt/a\"b/c", "\"/opt/a\\\"b/c\""},
        {"/opt/$HOME/x", "\"/opt/\\$HOME/x\""},
        {"/opt/`x`/y", "\"/opt/\\`x\\`/y\""},
        {"/opt/a\\b/c", "\"/opt/a\\\\b/c\""},
        {"/opt/a;b/c", "\"/opt/a;b/c\""},
        {"/opt/100%/c", "/opt/100%%/c"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        EXPECT_EQ(autostart::ExecArgument(c.program), c.argument);
    }
}

// The installed package starts the agent through a launcher that prepares the working folder and
// names itself in the environment; log-in must start the launcher, not the bare program.
TEST(AutostartProgramToStartTest, IsTheLauncherTheEnvironmentNamesOrElseTheRunningProgram) {
    struct Case {
        const char* name;
        std::optional<std::string> launcher;
        const char* program;
    };
    // Unset or empty launcher variable: the running program is started; set: its value is.
    const Case cases[] = {
        {"unset", std::nullopt, "/opt/servidor/servidor-impressao"},
        {"empty", "", "/opt/servidor/servidor-impressao"},
        {"set", "/usr/libexec/servidor-impressao/iniciar",
         "/usr/libexec/servidor-impressao/iniciar"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gives the variable the case's value, nullopt standing for unset.
        ScopedEnvironment launcher(autostart::kLauncherVariable, c.launcher);
        EXPECT_EQ(autostart::ProgramToStart("/opt/servidor/servidor-impressao"),
                  std::filesystem::path(c.program));
    }
}

// The autostart folder does not exist beforehand, so C1Click must make it; the box hook reads the
// entry when the confirmation shows, so the file must be whole before the operator is told.
TEST_F(TrayCommandsTest, C1WritesTheAutostartEntryCreatingItsFolderThenConfirms) {
    ASSERT_FALSE(std::filesystem::exists(m_rig.entryPath().parent_path()));
    std::string entryAtBox;
    m_rig.boxes.onShow = [&](const std::string&) { entryAtBox = ReadFileBytes(m_rig.entryPath()); };

    m_rig.commands.C1Click();

    EXPECT_EQ(ReadFileBytes(m_rig.entryPath()), kEntry);
    EXPECT_EQ(entryAtBox, kEntry);
    EXPECT_THAT(m_rig.boxes.Shown(), ElementsAre(texts::kShortcutCreated));
    EXPECT_THAT(m_rig.journal, IsEmpty()) << "the timer is not touched";
}

TEST_F(TrayCommandsTest, C1TwiceLeavesOneEntryRewrittenWhole) {
    std::filesystem::create_directories(m_rig.entryPath().parent_path());
    // The old entry is 501 bytes longer than the new one; matching kEntry exactly after two clicks
    // shows the file is replaced, not overwritten at its start, and one file remains.
    WriteFileBytes(m_rig.entryPath(), kEntry + std::string(500, '#') + "\n");

    m_rig.commands.C1Click();
    m_rig.commands.C1Click();

    EXPECT_EQ(ReadFileBytes(m_rig.entryPath()), kEntry);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_rig.entryPath().parent_path()),
                            std::filesystem::directory_iterator()),
              1);
    EXPECT_EQ(m_rig.boxes.Shown().size(), 2u);
}

TEST_F(TrayCommandsTest, C1QuotesAProgramPathWithBlanksAndKeepsItsFolder) {
    // A TrayCommands of its own, for a program path with blanks: Exec quotes it, Path keeps the
    // folder unquoted.
    TrayCommands commands(m_rig.parametros, m_rig.boxes, m_rig.prompt, m_rig.application,
                          m_rig.timer, m_rig.alertaErro, m_rig.store, m_rig.registry,
                          "/home/ana/Servidor de impressão/servidor-impressao");
    commands.C1Click();

    EXPECT_EQ(ReadFileBytes(m_rig.entryPath()),
              "[Desktop Entry]\n"
              "Type=Application\n"
              "Name=Servidor de impressão\n"
              "Exec=\"/home/ana/Servidor de impressão/servidor-impressao\"\n"
              "Path=/home/ana/Servidor de impressão\n");
}

// With XDG_CONFIG_HOME unset or empty, the entry goes under HOME/.config/autostart and nothing is
// written under the rig's configuration folder.
TEST_F(TrayCommandsTest, C1FallsBackToDotConfigUnderHomeWhenXdgConfigHomeIsUnsetOrEmpty) {
    for (const std::optional<std::string>& value :
         {std::optional<std::string>(), std::optional<std::string>("")}) {
        SCOPED_TRACE(value ? "empty" : "unset");
        TemporaryDirectory home;
        ScopedEnvironment homeVariable("HOME", home.path().string());
        ScopedEnvironment xdg("XDG_CONFIG_HOME", value);

        m_rig.commands.C1Click();

        EXPECT_EQ(
            ReadFileBytes(home.path() / ".config" / "autostart" / "Servidor de impressão.desktop"),
            kEntry);
        EXPECT_FALSE(std::filesystem::exists(m_rig.entryPath()));
    }
}

TEST_F(TrayCommandsTest, C1RaisesWithoutConfirmingWhenTheEntryCannotBeWritten) {
    // A plain file where the configuration folder should be: no folder can be made below it.
    const auto blocked = m_rig.work.path() / "not-a-folder";
    WriteFileBytes(blocked, "x");
    ScopedEnvironment xdg("XDG_CONFIG_HOME", blocked.string());

    try {
        m_rig.commands.C1Click();
        FAIL() << "no error raised";
    } catch (const std::runtime_error& error) {
        EXPECT_THAT(error.what(), HasSubstr("Unable to write to"));
        EXPECT_THAT(error.what(), HasSubstr("Servidor de impressão.desktop"));
    }
    EXPECT_THAT(m_rig.boxes.Shown(), IsEmpty());
}

} // namespace
