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

// A message that holds line breaks (a printer's name, a server's text) stays one line of the log.
TEST_F(ErrorLogTest, LineBreaksInTheMessageBecomeBlanks) {
    std::filesystem::create_directory(folder.path() / "LOG");
    RegistrarErro("A impressora \"Fila\r\nErro -> forjada\" nao esta instalada\n");
    EXPECT_EQ(ReadFileBytes(Log()),
              "Erro -> A impressora \"Fila  Erro -> forjada\" nao esta instalada \r\n");
    EXPECT_EQ(OnOneLine("a\rb\nc\r\n"), "a b c  ");
}

TEST_F(ErrorLogTest, AFolderInTheFilesPlaceRaises) {
    std::filesystem::create_directories(Log());
    EXPECT_THROW(RegistrarErro("falha"), ErrorLogError);
}

} // namespace
