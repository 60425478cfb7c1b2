#include "agent/TrayCommands.h"

#include "TrayCommandsRig.h"
#include "common/IniFile.h"
#include "common/MessageTexts.h"
#include "support/FileContent.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

// The dialog closed without fourteen digits: the CNPJ read from the file is held in memory and
// shown in the entry, and nothing is written, shown or sent to the database (which here would
// raise).
TEST_F(TrayCommandsTest, A1WithoutFourteenDigitsWritesAndShowsNothing) {
    const std::string ini = "[PARAMETROS]\r\nCNPJ=  99888777000166 \r\nAPAGAR=S\r\n";
    WriteFileBytes(m_rig.iniPath(), ini);
    for (const char* typed :
         {"  .   .   /    -  ", "11.222.333/0001-8 ", "112223330001819", "abc"}) {
        SCOPED_TRACE(typed);
        m_rig.prompt.typed = typed;
        m_rig.prompt.given.clear();

        EXPECT_NO_THROW(m_rig.commands.A1Click());

        EXPECT_EQ(ReadFileBytes(m_rig.iniPath()), ini);
        EXPECT_THAT(m_rig.prompt.given, ElementsAre("99888777000166"));
        EXPECT_EQ(m_rig.parametros.CNPJ, "99888777000166");
        EXPECT_THAT(m_rig.boxes.Shown(), IsEmpty());
    }
    EXPECT_THAT(m_rig.journal, IsEmpty());
}

TEST_F(TrayCommandsTest, A1WithoutASettingsFileOffersTheCnpjInMemory) {
    m_rig.prompt.typed = "";
    m_rig.commands.A1Click();

    EXPECT_THAT(m_rig.prompt.given, ElementsAre("11222333000181"));
    EXPECT_FALSE(std::filesystem::exists(m_rig.iniPath()));
}

// Fourteen digits are stored as the CNPJ key alone and taken at once, and the operator is told so;
// the registration under them then fails on the unreachable database, which the caller reports
// on its own after the confirmation.
TEST_F(TrayCommandsTest, A1StoresTheDigitsAloneThenRegistersUnderThem) {
    WriteFileBytes(m_rig.iniPath(),
                   "; loja\r\n[PARAMETROS]\r\nCNPJ=99888777000166\r\nAPAGAR=S\r\nSUMATRA=N\r\n");
    m_rig.prompt.typed = "11.222.333/0001-81";

    try {
        m_rig.commands.A1Click();
        FAIL() << "the registration reached no database, yet nothing was raised";
    } catch (const std::exception& error) {
        EXPECT_THAT(error.what(), HasSubstr("Can't connect"));
    }

    EXPECT_EQ(ReadFileBytes(m_rig.iniPath()),
              "; loja\r\n[PARAMETROS]\r\nCNPJ=11222333000181\r\nAPAGAR=S\r\nSUMATRA=N\r\n");
    EXPECT_EQ(m_rig.parametros.CNPJ, "11222333000181");
    EXPECT_THAT(m_rig.boxes.Shown(), ElementsAre(texts::kCnpjChanged));
}

TEST_F(TrayCommandsTest, A1RaisesTheWriteErrorAndKeepsTheCnpjInMemory) {
    std::filesystem::create_directory(m_rig.iniPath()); // App.ini cannot be replaced
    m_rig.prompt.typed = "11.222.333/0001-99";

    try {
        m_rig.commands.A1Click();
        FAIL() << "no error raised";
    } catch (const IniFileError& error) {
        EXPECT_EQ(error.what(), "Unable to write to " + m_rig.iniPath().string());
    }
    EXPECT_EQ(m_rig.parametros.CNPJ, "11222333000181");
    EXPECT_THAT(m_rig.boxes.Shown(), IsEmpty());
}

// The clearing commands with the database refusing the connection: the shared error path, with
// each command's caption, and the timer left enabled whatever it was before.
TEST_F(TrayCommandsTest, ClearingCommandsTakeTheErrorPathWhenTheDatabaseIsUnreachable) {
    struct Case {
        const char* name;
        void (TrayCommands::*command)() noexcept;
        const char* caption;
    };
    const Case cases[] = {
        {"l1", &TrayCommands::l1Click, texts::kClearQueueFailedCaption},
        {"L2", &TrayCommands::L2Click, texts::kClearPrintersFailedCaption},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_rig.journal.clear();
        m_rig.alertaErro.shown.clear();
        std::filesystem::remove(m_rig.work.path() / "LOG" / "AppErro.txt");
        m_rig.timer.SetInterval(1000);

        (m_rig.commands.*c.command)();

        EXPECT_THAT(m_rig.journal, ElementsAre("timer off", "timer on 1000",
                                               std::string("AlertaErro ") + c.caption));
        ASSERT_EQ(m_rig.alertaErro.shown.size(), 1u);
        EXPECT_THAT(m_rig.alertaErro.shown[0].text, HasSubstr("Can't connect"));
        EXPECT_EQ(ReadFileBytes(m_rig.work.path() / "LOG" / "AppErro.txt"),
                  "Erro -> " + m_rig.alertaErro.shown[0].text + "\r\n");
        EXPECT_TRUE(m_rig.timer.Enabled());
        EXPECT_EQ(m_rig.timer.Interval(), 1000);
        EXPECT_THAT(m_rig.boxes.Shown(), IsEmpty());
    }
}

TEST_F(TrayCommandsTest, S1WithTheDatabaseUnreachableRaisesAndTheAgentStays) {
    EXPECT_THROW(m_rig.commands.S1Click(), std::exception);

    EXPECT_EQ(m_rig.application.terminations, 0);
    EXPECT_THAT(m_rig.journal, IsEmpty()) << "the timer is not touched";
}
