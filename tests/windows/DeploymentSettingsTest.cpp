// The settings a silent deployment writes before the agent's first start: which values pass, what
// App.ini then holds byte for byte, that an existing one is kept or replaced whole, and the
// installer's helper as the installer runs it (status and report).
#include "installer/DeploymentSettings.h"

#include "InstallerHelperRun.h"
#include "os/windows/Wide.h"
#include "support/FileContent.h"
#include "support/TemporaryDirectory.h"

#include <filesystem>
#include <gmock/gmock.h>
#include <string>
#include <windows.h>

namespace {

using ::testing::HasSubstr;

// As the first-run capture writes a new App.ini: the keys in its order, CRLF, no byte-order mark.
std::string SettingsText(const std::string& cnpj, const std::string& apagar,
                         const std::string& adobe, const std::string& sumatra) {
    // This is a narrow string, so the expected file is single-byte text with no byte-order mark,
    // and every key line ends with CRLF, the last one included.
    return "[PARAMETROS]\r\nCNPJ=" + cnpj + "\r\nAPAGAR=" + apagar + "\r\nADOBE=" + adobe +
           "\r\nSUMATRA=" + sumatra + "\r\n";
}

// A null digits means the text must be refused with a DeploymentSettingsError that says CNPJ
// inválido and quotes the text as given. Accepted texts lose blanks and separators but keep every
// digit as text, leading zero included. Only exactly 14 ASCII digits pass, so full-width digits
// and a letter l in a digit's place are refused.
TEST(DeploymentSettingsTest, TakesACnpjAsTheFirstRunDialogDoes) {
    const struct {
        const char* name;
        const char* given;
        const char* digits; // nullptr: refused
    } cases[] = {
        {"digits alone", "12345678000195", "12345678000195"},
        {"the dialog's layout", "12.345.678/0001-95", "12345678000195"},
        {"a leading zero kept", "01.234.567/0001-95", "01234567000195"},
        {"the mask's blanks between digits", "12 345 678 0001 95", "12345678000195"},
        {"13 digits", "12.345.678/0001-9", nullptr},
        {"15 digits", "123456780001950", nullptr},
        {"empty: SoNumeros gives 0", "", nullptr},
        {"the empty mask", "  .   .   /    -  ", nullptr},
        {"a letter beside 14 digits", "12345678000195a", nullptr},
        {"a letter in place of a digit", "12345678000l95", nullptr},
        {"quotes around it", "\"12345678000195\"", nullptr},
        {"full-width digits",
         "\xef\xbc\x91\xef\xbc\x92"
         "345678000195",
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.digits == nullptr) {
            try {
                // The options are empty, so only the CNPJ can cause a refusal.
                ParseDeploymentSettings(c.given, "", "", "");
                ADD_FAILURE() << "taken: " << c.given;
            } catch (const DeploymentSettingsError& error) {
                EXPECT_THAT(error.what(), HasSubstr("CNPJ inválido"));
                EXPECT_THAT(error.what(), HasSubstr(std::string("\"") + c.given + "\""));
            }
        } else {
            EXPECT_EQ(ParseDeploymentSettings(c.given, "", "", "").cnpj, c.digits);
        }
    }
}

TEST(DeploymentSettingsTest, PrintOptionsAreSOrNOrTheFirstRunsValues) {
    // Empty options take the defaults N, N and S.
    const DeploymentSettings unset = ParseDeploymentSettings("12345678000195", "", "", "");
    EXPECT_EQ(unset.apagar, "N");
    EXPECT_EQ(unset.adobe, "N");
    EXPECT_EQ(unset.sumatra, "S");
    const DeploymentSettings given = ParseDeploymentSettings("12345678000195", "S", "S", "N");
    EXPECT_EQ(given.apagar, "S");
    EXPECT_EQ(given.adobe, "S");
    EXPECT_EQ(given.sumatra, "N");

    // Only the exact S or N passes. Lowercase, a word or a leading space is refused, and the
    // message names the key that held the value.
    const struct {
        const char* key;
        const char* apagar;
        const char* adobe;
        const char* sumatra;
    } refused[] = {
        {"APAGAR", "s", "", ""}, // the agent compares with "S" case-sensitively
        {"ADOBE", "", "Sim", ""},
        {"SUMATRA", "", "", " S"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.key);
        try {
            ParseDeploymentSettings("12345678000195", c.apagar, c.adobe, c.sumatra);
            ADD_FAILURE() << "taken";
        } catch (const DeploymentSettingsError& error) {
            EXPECT_THAT(error.what(), HasSubstr(std::string("Valor inválido para ") + c.key));
        }
    }
}

TEST(DeploymentSettingsTest, WritesANewAppIniAsTheFirstRunDoes) {
    // The folder name has non-ASCII letters, so the write must reach a Unicode path.
    TemporaryDirectory folder(u8"Impressão");
    const DeploymentSettings settings = ParseDeploymentSettings("01.234.567/0001-95", "S", "", "");
    // The CNPJ arrives formatted and is written as digits. APAGAR is given, while ADOBE and
    // SUMATRA take their defaults N and S.
    EXPECT_EQ(WriteDeploymentSettings(folder.path(), settings, false), SettingsOutcome::Written);
    EXPECT_EQ(ReadFileBytes(folder.path() / "App.ini"),
              SettingsText("01234567000195", "S", "N", "S"));
}

// An operator's own App.ini: another CNPJ, its own key, UTF-16 as Notepad saves it.
class ExistingAppIniTest : public ::testing::Test {
protected:
    // The existing file is UTF-16 with a byte-order mark, its bytes taken straight from a wstring,
    // whose wchar_t is two bytes on Windows. Its IMPRESSORA key is absent from the new text, so a
    // merge instead of a replacement would show.
    ExistingAppIniTest() : m_folder(u8"Impressão") {
        const std::wstring text = L"\xfeff[PARAMETROS]\r\nCNPJ=98765432000110\r\nAPAGAR=S\r\n"
                                  L"IMPRESSORA=Balcão\r\n";
        m_existing.assign(reinterpret_cast<const char*>(text.data()),
                          text.size() * sizeof(wchar_t));
        WriteFileBytes(File(), m_existing);
    }

    std::filesystem::path File() const { return m_folder.path() / "App.ini"; }

    TemporaryDirectory m_folder;
    std::string m_existing;
    // The CNPJ and options differ from the existing file's, so a kept file and a replaced one can
    // be told apart.
    const DeploymentSettings m_settings = ParseDeploymentSettings("11222333000181", "", "S", "N");
};

TEST_F(ExistingAppIniTest, IsKeptUnlessReplacing) {
    EXPECT_EQ(WriteDeploymentSettings(m_folder.path(), m_settings, false), SettingsOutcome::Kept);
    // Kept means byte for byte, with the mark and the UTF-16 encoding intact.
    EXPECT_EQ(ReadFileBytes(File()), m_existing);
}

TEST_F(ExistingAppIniTest, IsReplacedAsAWholeWithNothingLeftBeside) {
    EXPECT_EQ(WriteDeploymentSettings(m_folder.path(), m_settings, true),
              SettingsOutcome::Replaced);
    EXPECT_EQ(ReadFileBytes(File()), SettingsText("11222333000181", "N", "S", "N"));
    // Only App.ini may remain, with no temporary or leftover file beside it.
    std::vector<std::filesystem::path> left;
    for (const auto& entry : std::filesystem::directory_iterator(m_folder.path())) {
        left.push_back(entry.path().filename());
    }
    EXPECT_EQ(left, std::vector<std::filesystem::path>{"App.ini"});
}

TEST_F(ExistingAppIniTest, AFailedReplacementLeavesTheOldOne) {
    // A folder where the replacement would go: it cannot be written, and App.ini stays.
    std::filesystem::create_directory(m_folder.path() / "App.ini.novo");
    std::filesystem::create_directory(m_folder.path() / "App.ini.novo" / "dentro");
    // Any std::runtime_error, or a type derived from it, satisfies the check.
    EXPECT_THROW(WriteDeploymentSettings(m_folder.path(), m_settings, true), std::runtime_error);
    EXPECT_EQ(ReadFileBytes(File()), m_existing);
}

// The helper as the installer runs it: its status, and what it says in the report file.
HelperRun RunHelper(const std::wstring& arguments, const std::filesystem::path& report) {
    // The report path goes, quoted, as the last argument. The same path is also passed so that the
    // run can read what the helper wrote there.
    return RunInstallerHelper(WideFromUtf8(AGENT_SETTINGS_HELPER),
                              arguments + L" \"" + report.wstring() + L"\"", report);
}

TEST(AgentSettingsProgramTest, AnswersTheInstallerByStatusAndReport) {
    // All rows run in order on this one folder, so their effects carry over. The rows before
    // written must leave no App.ini, and then kept finds the file written just before it.
    TemporaryDirectory root(u8"Implantação");
    const std::filesystem::path report = root.path() / "relatorio.txt";
    // The folder is quoted because it goes into a command line.
    const std::wstring folder = L"\"" + root.path().wstring() + L"\"";
    const struct {
        const char* name;
        std::wstring arguments;
        DWORD status;
        const char* says;
        bool writesAppIni;
    } cases[] = {
        {"a good CNPJ checked", L"/check 12.345.678/0001-95 \"\" \"\" \"\"", 0,
         "CNPJ 12345678000195", false},
        {"a bad CNPJ checked", L"/check 1234 \"\" \"\" \"\"", 3, "CNPJ inválido: \"1234\"", false},
        {"a bad option checked", L"/check 12345678000195 X \"\" \"\"", 3,
         "Valor inválido para APAGAR", false},
        {"a bad CNPJ to write", L"/write " + folder + L" 1234 \"\" \"\" \"\" REPLACE", 3,
         "CNPJ inválido", false},
        {"an unknown command", L"/apagar " + folder, 2, "", false},
        {"neither KEEP nor REPLACE", L"/write " + folder + L" 12345678000195 \"\" \"\" \"\" SIM", 2,
         "", false},
        {"written", L"/write " + folder + L" 12345678000195 S \"\" \"\" KEEP", 0,
         "App.ini gravado com o CNPJ 12345678000195", true},
        {"then kept", L"/write " + folder + L" 11222333000181 \"\" \"\" \"\" KEEP", 0,
         "App.ini já existe e foi mantido", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the report before each run keeps a report from an earlier row from passing for
        // this one.
        std::filesystem::remove(report);
        const HelperRun run = RunHelper(c.arguments, report);
        // Status 0 is success, 3 is a refused value, and 2 is a command line the helper cannot
        // read. An empty says matches any report.
        EXPECT_EQ(run.status, c.status);
        EXPECT_THAT(run.report, HasSubstr(c.says));
        EXPECT_EQ(std::filesystem::exists(root.path() / "App.ini"), c.writesAppIni);
    }
    // The second write kept the first one's settings.
    EXPECT_EQ(ReadFileBytes(root.path() / "App.ini"),
              SettingsText("12345678000195", "S", "N", "S"));
}

} // namespace
