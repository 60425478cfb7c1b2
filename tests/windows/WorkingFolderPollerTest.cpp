// The poller in working folders that Windows' ANSI functions or MAX_PATH would trip over: a name
// outside the ANSI code page, and one nested past 260 characters. The spool file, the log line
// and the viewer's path all name the working folder, nowhere else.
#include "PollerFixture.h"
#include "common/Utf8Path.h"
#include "support/FileContent.h"

#include <gmock/gmock.h>
#include <ostream>
#include <string>
#include <windows.h>

using testing::HasSubstr;

namespace {

struct FolderCase {
    const char* name;
    std::u8string below; // below the fixture's own accented folder, '/' between folders
    bool pastMaxPath;
};

void PrintTo(const FolderCase& folder, std::ostream* out) {
    *out << folder.name;
}

// Fourteen folders of 20 characters: about 300 characters below the temporary folder.
std::u8string Nested(int depth) {
    std::u8string path;
    for (int i = 0; i < depth; ++i) {
        path += (i == 0 ? u8"" : u8"/") + std::u8string(u8"Impressão Fiscal ção");
    }
    return path;
}

const FolderCase kFolders[] = {
    {"accented", u8"Impressão Fiscal ção", false},
    {"past_MAX_PATH", Nested(14), true},
};

std::filesystem::path MadeWorkingFolder(const std::filesystem::path& base,
                                        const std::u8string& below) {
    const std::filesystem::path working = base / std::filesystem::path(below).make_preferred();
    std::filesystem::create_directories(working / "PDF");
    std::filesystem::create_directory(working / "LOG");
    return working;
}

class WorkingFolderPollerTest : public PollerFixture,
                                public testing::WithParamInterface<FolderCase> {
protected:
    std::filesystem::path working = MadeWorkingFolder(folder.path(), GetParam().below);
    ScopedCurrentDirectory workingCwd{working};
};

TEST_P(WorkingFolderPollerTest, SpoolsLogsAndNamesTheViewerInTheWorkingFolder) {
    if (GetParam().pastMaxPath) {
        ASSERT_GT(working.native().size(), static_cast<std::size_t>(MAX_PATH));
    }
    const std::string document = "%PDF-1.4\r\n\x1a documento %%EOF\n";
    insertJob("impresso", document);
    insertJob("recusado", "pdf", "Fiscal"); // a printer that is not installed: a log line

    poller.TimerEnviaMsgTimer();

    const auto spool = working / "PDF" / (guid("impresso") + ".pdf");
    EXPECT_EQ(ReadFileBytes(spool), document);
    EXPECT_THAT(journal, testing::Contains("start " + Utf8FromPath(working / "SumatraPDF.exe") +
                                           " -print-to \"Balcao\" -print-settings \"noscale\" \"" +
                                           Utf8FromPath(spool) + "\""));
    EXPECT_EQ(jobState(guid("impresso")), (std::vector<std::optional<std::string>>{"N", {}}));
    EXPECT_THAT(ReadFileBytes(working / "LOG" / "AppErro.txt"),
                HasSubstr("Erro -> A impressora \"Fiscal\" n"));
    // Nothing went to the folder above, where the fixture's own PDF and LOG are.
    EXPECT_TRUE(std::filesystem::is_empty(folder.path() / "PDF"));
    EXPECT_TRUE(std::filesystem::is_empty(folder.path() / "LOG"));
}

INSTANTIATE_TEST_SUITE_P(Folders, WorkingFolderPollerTest, testing::ValuesIn(kFolders),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
