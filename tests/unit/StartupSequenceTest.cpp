/*
 * Tests run StartupSequence::LoadSettingsAndIdentity against fakes for the message boxes, the CNPJ
 * prompt, the computer name and the application, each test in a fresh temporary folder that the
 * fixture makes the current directory. Each test checks the boxes shown, in order, how often the
 * prompt showed, the exact bytes of App.ini, the TParametros fields afterwards and how many
 * terminations were requested. The result of Run says whether start-up may go on.
 */
#include "agent/StartupSequence.h"

#include "common/IniFile.h"
#include "support/FileContent.h"
#include "support/RecordingMessageBoxes.h"
#include "support/StartupFakes.h"
#include "support/TemporaryDirectory.h"

#include <gtest/gtest.h>

namespace {

// The boxes record whole texts, and the tests compare whole sequences of them, so these must match
// the messages word for word.
constexpr const char* kAsk = "CNPJ não configurado. Informe o CNPJ para continuar!";
constexpr const char* kConfigured = "CNPJ configurado com sucesso!";
constexpr const char* kEnd = "CNPJ não configurado. O servidor de impressão será finalizado!";

// Each test runs in a fresh working folder, as the agent would in its own folder.
class StartupSequenceTest : public testing::Test {
protected:
    // Each call builds a new StartupSequence over the same fakes, so a loop of cases must reset
    // the fakes' counters and hooks itself, as the loops below do.
    bool Run() {
        StartupSequence startup(parametros, boxes, prompt, computerName, application);
        return startup.LoadSettingsAndIdentity();
    }
    std::filesystem::path Ini() const { return folder.path() / "App.ini"; }

    TemporaryDirectory folder;
    // Declared after folder because members are built in declaration order: folder must exist
    // before its path can become the current directory.
    ScopedCurrentDirectory cwd{folder.path()};
    TParametros parametros;
    RecordingMessageBoxes boxes;
    ScriptedCnpjPrompt prompt;
    FixedComputerName computerName;
    RecordingApplication application;
};

// Only the 14 digits of the typed text are kept, giving "00123456000191"; the file written holds
// that CNPJ and the default flags APAGAR=N, ADOBE=N, SUMATRA=S, with CRLF line ends.
TEST_F(StartupSequenceTest, FirstRunWithFourteenDigitsWritesTheFileAndGoesOn) {
    prompt.typed = "00.123.456/0001-91";

    EXPECT_TRUE(Run());

    EXPECT_EQ(prompt.showings, 1);
    EXPECT_EQ(boxes.Shown(), (std::vector<std::string>{kAsk, kConfigured}));
    EXPECT_EQ(ReadFileBytes(Ini()),
              "[PARAMETROS]\r\nCNPJ=00123456000191\r\nAPAGAR=N\r\nADOBE=N\r\nSUMATRA=S\r\n");
    EXPECT_EQ(parametros.CNPJ, "00123456000191");
    EXPECT_EQ(parametros.Computador, "CAIXA-01");
    // This run keeps the flags it read (none): they take effect at the next start.
    EXPECT_EQ(parametros.Apagar, "");
    EXPECT_EQ(parametros.Adobe, "");
    EXPECT_EQ(parametros.Sumatra, "");
    EXPECT_EQ(application.terminations, 0);
}

// A termination request (log-off, SIGTERM) while a box or the dialog is up ends start-up there, as
// a fatal condition does: nothing after it is shown, asked or written.
TEST_F(StartupSequenceTest, ATerminationRequestDuringTheFirstRunEndsStartUpThere) {
    // during names when the request comes, shown the boxes expected up to it, showings the prompt
    // count and written whether App.ini exists afterwards.
    struct Case {
        const char* during;
        std::vector<std::string> shown;
        int showings;
        bool written;
    };
    const Case cases[] = {
        {"the first box", {kAsk}, 0, false},
        {"the CNPJ dialog", {kAsk}, 1, false},
        {"the confirmation", {kAsk, kConfigured}, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.during);
        // The fixture is shared by all cases, so each case removes the file and clears the boxes,
        // prompt count and terminations left by the previous one.
        std::filesystem::remove(Ini());
        boxes.Clear();
        prompt.showings = 0;
        application.terminations = 0;
        prompt.typed = "00.123.456/0001-91";
        // Copied into a std::string so that the == tests in the hooks compare text and not
        // pointers.
        const std::string during = c.during;
        // A request while kAsk is up stops before the prompt (0 showings); one while kConfigured
        // is up comes after the write, so the file exists.
        boxes.onShow = [&](const std::string& text) {
            if ((during == "the first box" && text == kAsk) ||
                (during == "the confirmation" && text == kConfigured)) {
                application.Terminate();
            }
        };
        prompt.onShow = [&] {
            if (during == "the CNPJ dialog") {
                application.Terminate();
            }
        };

        EXPECT_FALSE(Run());

        EXPECT_EQ(boxes.Shown(), c.shown);
        EXPECT_EQ(prompt.showings, c.showings);
        EXPECT_EQ(std::filesystem::exists(Ini()), c.written);
        // Exactly 1 shows that start-up, once ended by the request, asks for no termination of its
        // own.
        EXPECT_EQ(application.terminations, 1) << "only the request itself";
    }
}

// The typed texts hold 10, 0, 13 and 15 digits; any count but 14 shows kEnd, requests one
// termination, writes no file and leaves CNPJ empty.
TEST_F(StartupSequenceTest, FirstRunWithoutFourteenDigitsEndsAndWritesNothing) {
    struct Case {
        const char* name;
        const char* typed;
    };
    const Case cases[] = {
        {"ten digits", "12.345.678/90  -  "},
        {"no digits", "  .   .   /    -  "},
        {"thirteen digits", "12.345.678/0001-9 "},
        {"fifteen digits", "12.345.678/0001-901"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A default-built TParametros clears any CNPJ left by an earlier case before the check
        // below.
        TParametros fresh;
        parametros = fresh;
        boxes.Clear();
        application.terminations = 0;
        prompt.typed = c.typed;

        EXPECT_FALSE(Run());

        EXPECT_EQ(boxes.Shown(), (std::vector<std::string>{kAsk, kEnd}));
        EXPECT_EQ(application.terminations, 1);
        EXPECT_FALSE(std::filesystem::exists(Ini()));
        EXPECT_EQ(parametros.CNPJ, "");
    }
}

// The file's CNPJ is empty, so the prompt runs; a rejected entry must leave every byte as it was,
// the comment line included.
TEST_F(StartupSequenceTest, RejectedEntryLeavesAnExistingFileUntouched) {
    const std::string original = "; settings\r\n[PARAMETROS]\r\nCNPJ=\r\nAPAGAR=S\r\n";
    WriteFileBytes(Ini(), original);
    prompt.typed = "12.345.678/90  -  ";

    EXPECT_FALSE(Run());

    EXPECT_EQ(ReadFileBytes(Ini()), original);
}

// The cases show the section and keys matched whatever their case, blanks trimmed, one pair of
// double or single quotes removed, values taken unchecked ("abc"), and only the PARAMETROS section
// read; the file is left as it was.
TEST_F(StartupSequenceTest, ConfiguredCnpjIsUsedAsReadWithoutAPrompt) {
    struct Case {
        const char* name;
        const char* file;
        TParametros expected;
    };
    const Case cases[] = {
        {"lower-case keys with blanks and quotes",
         "[parametros]\r\n cnpj = 12345678000190 \r\nApagar=\"S\"\r\nadobe='N'\r\nsumatra=N\r\n",
         {"12345678000190", "CAIXA-01", "S", "N", "N"}},
        {"letters are used unchanged", "[PARAMETROS]\nCNPJ=abc\n", {"abc", "CAIXA-01", "", "", ""}},
        {"LF file with other sections",
         "[OUTRA]\nCNPJ=99999999999999\n[PARAMETROS]\nCNPJ=11222333000181\nSUMATRA=S\n",
         {"11222333000181", "CAIXA-01", "", "", "S"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        parametros = TParametros{};
        boxes.Clear();
        prompt.showings = 0;
        WriteFileBytes(Ini(), c.file);

        EXPECT_TRUE(Run());

        EXPECT_EQ(prompt.showings, 0);
        EXPECT_TRUE(boxes.Shown().empty());
        EXPECT_EQ(parametros.CNPJ, c.expected.CNPJ);
        EXPECT_EQ(parametros.Computador, c.expected.Computador);
        EXPECT_EQ(parametros.Apagar, c.expected.Apagar);
        EXPECT_EQ(parametros.Adobe, c.expected.Adobe);
        EXPECT_EQ(parametros.Sumatra, c.expected.Sumatra);
        EXPECT_EQ(ReadFileBytes(Ini()), c.file);
    }
}

// The file's APAGAR is rewritten in place and EXTRA kept, the missing keys appended after them;
// memory keeps the "S" that was read.
TEST_F(StartupSequenceTest, CaptureOverwritesApagarInTheFileButNotInMemory) {
    WriteFileBytes(Ini(), "[PARAMETROS]\r\nAPAGAR=S\r\nEXTRA=1\r\n");
    prompt.typed = "12.345.678/0001-90";

    EXPECT_TRUE(Run());

    EXPECT_EQ(parametros.Apagar, "S");
    EXPECT_EQ(
        ReadFileBytes(Ini()),
        "[PARAMETROS]\r\nAPAGAR=N\r\nEXTRA=1\r\nCNPJ=12345678000190\r\nADOBE=N\r\nSUMATRA=S\r\n");
}

// With no computer name, only the error box shows and termination is requested before any prompt
// or file access.
TEST_F(StartupSequenceTest, NoComputerNameEndsBeforeAnyPrompt) {
    computerName.name.reset();

    EXPECT_FALSE(Run());

    EXPECT_EQ(boxes.Shown(),
              (std::vector<std::string>{"Não foi possível obter o nome do computador."}));
    EXPECT_EQ(application.terminations, 1);
    EXPECT_EQ(prompt.showings, 0);
    EXPECT_FALSE(std::filesystem::exists(Ini()));
}

TEST_F(StartupSequenceTest, UsesTheWorkingDirectoryAtTheMomentOfUse) {
    // The file is read from the folder that is current when start-up runs, and written to the
    // folder that is current when the entry has been made.
    TemporaryDirectory other;
    // The first run reads from whatever folder is current at that moment; the fixture's own folder
    // gets no file.
    WriteFileBytes(other.path() / "App.ini", "[PARAMETROS]\r\nCNPJ=11222333000181\r\n");
    {
        ScopedCurrentDirectory inOther(other.path());
        EXPECT_TRUE(Run());
    }
    EXPECT_EQ(parametros.CNPJ, "11222333000181");
    EXPECT_FALSE(std::filesystem::exists(Ini()));

    parametros = TParametros{};
    TemporaryDirectory third;
    prompt.typed = "12.345.678/0001-90";
    // Changing folder while kAsk is up falls between the read and the write, so the file is
    // written in third.
    boxes.onShow = [&](const std::string& text) {
        if (text == kAsk) {
            std::filesystem::current_path(third.path());
        }
    };
    EXPECT_TRUE(Run());
    EXPECT_TRUE(std::filesystem::exists(third.path() / "App.ini"));
    EXPECT_FALSE(std::filesystem::exists(Ini()));
}

TEST_F(StartupSequenceTest, FailedSettingsWriteRaisesTheFilesErrorWithoutEnding) {
    // A folder where the file should be: reading gives the defaults, writing must fail.
    std::filesystem::create_directory(Ini());
    prompt.typed = "12.345.678/0001-90";

    try {
        Run();
        FAIL() << "the write error did not reach the caller";
    } catch (const IniFileError& error) {
        EXPECT_EQ(std::string(error.what()), "Unable to write to " + Ini().string());
    }
    EXPECT_EQ(boxes.Shown(), (std::vector<std::string>{kAsk}));
    EXPECT_EQ(application.terminations, 0);
}

} // namespace
