// The files of the OS layer, on whichever system the tests run (Linux, or Windows under Wine):
// bytes go to disk and back exactly (no text-mode translation of CR LF or 0x1A), a file is
// replaced whole over an existing one, and names with accents work.
#include "common/Utf8Path.h"
#include "os/InputFile.h"
#include "os/OutputFile.h"
#include "os/WholeFile.h"
#include "support/FileContent.h"
#include "support/TemporaryDirectory.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// Every byte value, the line endings and the old end-of-file mark among them.
std::string EveryByte() {
    std::string bytes;
    for (int i = 0; i < 256; ++i) {
        bytes.push_back(static_cast<char>(i));
    }
    return bytes + "\r\n\n\r\x1a" + "%PDF-1.4\r\n";
}

class OsFilesTest : public testing::Test {
protected:
    // A working folder named with accents, as users name them.
    std::filesystem::path Folder() {
        const auto folder = PathFromUtf8(Utf8FromPath(root.path()) + kPathSeparator + "Pastação");
        std::filesystem::create_directories(folder);
        return folder;
    }

    TemporaryDirectory root;
};

TEST_F(OsFilesTest, OutputFileWritesEveryByteAsGiven) {
    const auto path = Folder() / PathFromUtf8("nota ç.pdf");
    std::string reason;
    auto file = OutputFile::OpenRegular(path, OutputFile::Access::OwnerOnly, reason);
    ASSERT_TRUE(file) << reason;
    ASSERT_TRUE(file->Write(EveryByte()));
    ASSERT_TRUE(file->Close());
    EXPECT_EQ(ReadFileBytes(path), EveryByte());
}

TEST_F(OsFilesTest, OutputFileEmptiesWhatWasThere) {
    const auto path = Folder() / "AppErro.txt";
    WriteFileBytes(path, std::string(1000, 'x'));
    std::string reason;
    auto file = OutputFile::OpenRegular(path, OutputFile::Access::Everyone, reason);
    ASSERT_TRUE(file) << reason;
    ASSERT_TRUE(file->Write("curta\r\n"));
    ASSERT_TRUE(file->Close());
    EXPECT_EQ(ReadFileBytes(path), "curta\r\n");
}

TEST_F(OsFilesTest, OutputFileRefusesAFolder) {
    const auto path = Folder() / "PDF";
    std::filesystem::create_directory(path);
    std::string reason;
    EXPECT_FALSE(OutputFile::OpenRegular(path, OutputFile::Access::Everyone, reason));
    EXPECT_FALSE(reason.empty());
}

// A file with another name (a hard link into another folder) is not written through, whichever
// the access: neither name's bytes nor mode change, and both names stay.
TEST_F(OsFilesTest, OutputFileRefusesAFileWithAnotherLink) {
    const auto other = Folder() / PathFromUtf8("outro ç.txt");
    const auto spool = root.path() / "job.pdf";
    for (const auto access : {OutputFile::Access::OwnerOnly, OutputFile::Access::Everyone}) {
        SCOPED_TRACE(access == OutputFile::Access::OwnerOnly ? "owner only" : "everyone");
        std::filesystem::remove(spool);
        WriteFileBytes(other, "intacto");
        std::filesystem::permissions(other, std::filesystem::perms(0644));
        const auto mode = std::filesystem::status(other).permissions();
        std::filesystem::create_hard_link(other, spool);
        ASSERT_TRUE(std::filesystem::equivalent(other, spool));

        std::string reason;
        EXPECT_FALSE(OutputFile::OpenRegular(spool, access, reason));
        EXPECT_EQ(reason, OutputFile::kHasOtherLinks);
        EXPECT_EQ(ReadFileBytes(other), "intacto");
        EXPECT_EQ(ReadFileBytes(spool), "intacto");
        EXPECT_EQ(std::filesystem::status(other).permissions(), mode);
    }
    // Once the other name is gone, the file is the spool file's own again.
    std::filesystem::remove(other);
    std::string reason;
    auto file = OutputFile::OpenRegular(spool, OutputFile::Access::OwnerOnly, reason);
    ASSERT_TRUE(file) << reason;
    ASSERT_TRUE(file->Write("novo"));
    ASSERT_TRUE(file->Close());
    EXPECT_EQ(ReadFileBytes(spool), "novo");
}

TEST_F(OsFilesTest, InputFileReadsSeeksAndKnowsItsSize) {
    const auto path = Folder() / PathFromUtf8("mídia.bin");
    WriteFileBytes(path, EveryByte());
    std::string reason;
    auto file = InputFile::OpenRegular(path, reason);
    ASSERT_TRUE(file) << reason;
    EXPECT_EQ(file->Size(), EveryByte().size());
    std::string read(EveryByte().size() + 10, '\0');
    EXPECT_EQ(file->Read(read.data(), read.size()), EveryByte().size());
    read.resize(EveryByte().size());
    EXPECT_EQ(read, EveryByte());
    EXPECT_EQ(file->Read(read.data(), 1), 0U) << "at the end";
    ASSERT_TRUE(file->Seek(256, InputFile::Origin::Start));
    char four[4];
    ASSERT_EQ(file->Read(four, 4), 4U);
    EXPECT_EQ(std::string(four, 4), "\r\n\n\r");
    EXPECT_FALSE(InputFile::OpenRegular(Folder() / "ausente", reason));
}

TEST_F(OsFilesTest, WholeFileIsReadAndReplacedWhole) {
    const auto path = Folder() / "App.ini";
    auto missing = ReadWholeFile(path);
    ASSERT_TRUE(missing);
    EXPECT_FALSE(missing->exists);

    WriteFileBytes(path, "[PARAMETROS]\r\nCNPJ=1\r\n");
    ASSERT_EQ(ReplaceFileAtomically(path, EveryByte()), ReplaceOutcome::Written);
    auto replaced = ReadWholeFile(path);
    ASSERT_TRUE(replaced);
    EXPECT_TRUE(replaced->exists);
    EXPECT_EQ(replaced->content, EveryByte());
    EXPECT_TRUE(MayWrite(path));
    // Nothing left beside it but the file itself.
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(Folder())) {
        ++entries;
    }
    EXPECT_EQ(entries, 1);

    ASSERT_TRUE(RewriteFileInPlace(path, "de novo"));
    EXPECT_EQ(ReadFileBytes(path), "de novo");
    EXPECT_FALSE(ReadWholeFile(Folder())) << "a folder is not a file";
}

} // namespace
