#include "common/ErrorLog.h"

#include "ErrorLogFixture.h"
#include "common/Utf8Path.h"
#include "support/FileContent.h"
#include "support/OsTexts.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace {

TEST_F(ErrorLogTest, KeepsOnlyTheLatestFailure) {
    std::filesystem::create_directory(folder.path() / "LOG");
    RegistrarErro("Servidor recusou a conexão com um texto bem mais longo que o seguinte");
    RegistrarErro("segunda falha");
    EXPECT_EQ(ReadFileBytes(Log()), "Erro -> segunda falha\r\n");
    EXPECT_EQ(ErrorLogPath(), Log());
}

TEST_F(ErrorLogTest, MissingLogFolderRaisesNamingTheFileAndIsNotCreated) {
    try {
        RegistrarErro("falha");
        FAIL() << "no error raised";
    } catch (const ErrorLogError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Unable to write to " + Utf8FromPath(Log()) + ": " + kMissingFolderReason);
    }
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "LOG"));

    // Once the folder exists, the next failure is written.
    std::filesystem::create_directory(folder.path() / "LOG");
    RegistrarErro("depois");
    EXPECT_EQ(ReadFileBytes(Log()), "Erro -> depois\r\n");
}

// A message that holds line breaks or other control characters (a printer's name, a server's
// text) stays one line of the log, and none of its controls reaches the file, whatever the
// system's character set.
TEST_F(ErrorLogTest, ControlCharactersInTheMessageBecomeBlanks) {
    std::filesystem::create_directory(folder.path() / "LOG");
    struct Case {
        const char* name;
        std::string message;
        std::string line;
    };
    const Case cases[] = {
        {"line breaks", "A impressora \"Fila\r\nErro -> forjada\" nao esta instalada\n",
         "Erro -> A impressora \"Fila  Erro -> forjada\" nao esta instalada \r\n"},
        {"ESC, BEL, CSI and U+2028",
         "Fila\x1B[2J\x1B]0;dono\x07\xC2\x9B"
         "2J\xE2\x80\xA8"
         "fim",
         "Erro -> Fila [2J ]0;dono  2J fim\r\n"},
        {"tab, VT, FF, DEL and U+2029", "a\tb\x0B\x0C\x7F\xE2\x80\xA9", "Erro -> a b    \r\n"},
        {"a lone CSI byte",
         "a\x9B"
         "2J",
         "Erro -> a?2J\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RegistrarErro(c.message);
        EXPECT_EQ(ReadFileBytes(Log()), c.line);
    }
}

TEST_F(ErrorLogTest, AFolderInTheFilesPlaceRaises) {
    std::filesystem::create_directories(Log());
    EXPECT_THROW(RegistrarErro("falha"), ErrorLogError);
}

} // namespace
