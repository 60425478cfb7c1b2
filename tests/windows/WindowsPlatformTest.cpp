// The Windows implementations of the platform's interfaces, against the real system calls (under
// Wine here): CoCreateGuid's byte order, GetComputerNameW, the toolhelp process list and
// TerminateProcess on real processes (and FinalizarProcesso through them), FindWindowW.
#include "agent/SettingsFile.h"
#include "common/ErrorLog.h"
#include "common/GuidText.h"
#include "common/Utf8Path.h"
#include "common/WindowsArgument.h"
#include "os/ComputerLock.h"
#include "os/WorkingFolder.h"
#include "os/windows/CoCreateGuidGenerator.h"
#include "os/windows/Wide.h"
#include "platform/windows/ComApartment.h"
#include "platform/windows/ShellProgramLauncher.h"
#include "platform/windows/StartupShortcut.h"
#include "platform/windows/ToolhelpProcessTable.h"
#include "platform/windows/WinComputerName.h"
#include "platform/windows/WinWindowCloser.h"
#include "printing/PdfBackends.h"
#include "support/AwkwardArguments.h"
#include "support/FileContent.h"
#include "support/Patience.h"
#include "support/TemporaryDirectory.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <thread>
#include <windows.h>
// After windows.h, which they need.
#include <objbase.h>
#include <shellapi.h>

namespace {

// The text form puts the version in the first digit of the third group and the variant in the
// first digit of the fourth: a GUID copied in the structure's little-endian order would show
// them elsewhere.
TEST(CoCreateGuidGeneratorTest, GivesVersion4GuidsInTheTextFormsByteOrder) {
    CoCreateGuidGenerator generator;
    for (int i = 0; i < 200; ++i) {
        const std::string text = GerarGUID(generator);
        ASSERT_EQ(text.size(), 38U) << text;
        EXPECT_EQ(text[15], '4') << text;
        EXPECT_NE(std::string("89AB").find(text[20]), std::string::npos) << text;
    }
}

TEST(WinComputerNameTest, IsTheNetBiosNameInUpperCase) {
    const auto name = WinComputerName().Read();
    ASSERT_TRUE(name);
    EXPECT_FALSE(name->empty());
    EXPECT_LE(name->size(), 15U);
    EXPECT_TRUE(std::none_of(name->begin(), name->end(), [](unsigned char c) {
        return std::islower(c) != 0;
    })) << *name;
}

// A copy of the waiting program under the given name, started, and ended when the test ends.
class StartedProgram {
public:
    // options: more of the waiting program's options, after a blank.
    StartedProgram(const std::filesystem::path& folder, const std::string& imageName,
                   const std::wstring& options = L"") {
        const auto program = folder / PathFromUtf8(imageName);
        std::filesystem::copy_file(AGENT_TEST_SLEEPER, program,
                                   std::filesystem::copy_options::overwrite_existing);
        std::wstring commandLine = L"\"" + program.wstring() + L"\" --parent=" +
                                   std::to_wstring(GetCurrentProcessId()) + options;
        // Its output goes nowhere: the test's own output must close when the test ends.
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = startup.hStdOutput = startup.hStdError = nullptr;
        if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                            CREATE_NO_WINDOW, nullptr, nullptr, &startup, &m_process)) {
            throw std::runtime_error("CreateProcessW failed: " + std::to_string(GetLastError()));
        }
        CloseHandle(m_process.hThread);
    }
    StartedProgram(const StartedProgram&) = delete;
    StartedProgram& operator=(const StartedProgram&) = delete;
    ~StartedProgram() {
        TerminateProcess(m_process.hProcess, 1);
        WaitForSingleObject(m_process.hProcess, 10000);
        CloseHandle(m_process.hProcess);
    }

    int pid() const { return static_cast<int>(m_process.dwProcessId); }
    bool Ended(DWORD withinMs) const {
        return WaitForSingleObject(m_process.hProcess, withinMs) == WAIT_OBJECT_0;
    }

private:
    PROCESS_INFORMATION m_process{};
};

// The computer's lock held by another process cannot be taken; once that process is ended by
// force, as a crash ends it, the lock is free at once.
TEST(ComputerLockProcessTest, AHolderEndedByForceLeavesNoLockBehind) {
    TemporaryDirectory folder;
    const std::string name =
        "ServidorImpressaoRemota.Teste.processos." + std::to_string(GetCurrentProcessId());
    ComputerLock::Outcome outcome = ComputerLock::Outcome::Unavailable;
    std::string reason;
    {
        StartedProgram holder(folder.path(), "servidor-impressao.exe",
                              L" --hold-lock=" + WideFromUtf8(name));
        // Looked at without taking it, so that the holder never finds it taken by the test.
        const auto held = [&name] {
            const HANDLE mutex =
                OpenMutexW(SYNCHRONIZE, FALSE, (L"Global\\" + WideFromUtf8(name)).c_str());
            if (mutex != nullptr) {
                CloseHandle(mutex);
            }
            return mutex != nullptr;
        };
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (!held() && !holder.Ended(0) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ASSERT_TRUE(held()) << "the holder did not take the lock";

        EXPECT_FALSE(ComputerLock::Take(name, outcome, reason).has_value());
        EXPECT_EQ(outcome, ComputerLock::Outcome::HeldByOther);
    }
    EXPECT_TRUE(ComputerLock::Take(name, outcome, reason).has_value()) << reason;
    EXPECT_EQ(outcome, ComputerLock::Outcome::Taken);
}

TEST(ToolhelpProcessTableTest, ListsRealProcessesByImageNameAndEndsThem) {
    TemporaryDirectory folder;
    ToolhelpProcessTable table;
    StartedProgram acrobat(folder.path(), "Acrobat.exe");
    StartedProgram reader(folder.path(), "AcroRd32.exe");

    const auto entries = table.Snapshot();
    ASSERT_TRUE(entries);
    const auto find = [&](int pid) {
        return std::find_if(entries->begin(), entries->end(),
                            [pid](const ProcessTable::Entry& e) { return e.pid == pid; });
    };
    ASSERT_NE(find(acrobat.pid()), entries->end());
    EXPECT_EQ(find(acrobat.pid())->imageName, "Acrobat.exe");
    ASSERT_NE(find(reader.pid()), entries->end());
    EXPECT_EQ(find(reader.pid())->imageName, "AcroRd32.exe");
    const auto self = find(static_cast<int>(GetCurrentProcessId()));
    ASSERT_NE(self, entries->end());
    EXPECT_EQ(self->imageName, "windows_unit_tests.exe");

    EXPECT_TRUE(table.Terminate(acrobat.pid()));
    EXPECT_TRUE(acrobat.Ended(60000));
    EXPECT_FALSE(reader.Ended(0)) << "only the process asked for ends";
}

// FinalizarProcesso ends every process whose image is Acrobat's, whatever its letter case, and
// leaves the Reader alone.
TEST(ToolhelpProcessTableTest, FinalizarProcessoEndsAcrobatInAnyCaseAndNotTheReader) {
    // One folder would hold a single file for both spellings: Windows file names ignore case.
    TemporaryDirectory lower;
    TemporaryDirectory upper;
    TemporaryDirectory other;
    StartedProgram acrobat(lower.path(), "Acrobat.exe");
    StartedProgram shouting(upper.path(), "ACROBAT.EXE");
    StartedProgram reader(other.path(), "AcroRd32.exe");
    ToolhelpProcessTable table;

    EXPECT_TRUE(FinalizarProcesso(table, kAcrobatImageName));

    EXPECT_TRUE(acrobat.Ended(60000));
    EXPECT_TRUE(shouting.Ended(60000));
    EXPECT_FALSE(reader.Ended(0)) << "AcroRd32.exe is not Acrobat's image";
    EXPECT_FALSE(FinalizarProcesso(table, kAcrobatImageName)) << "none is left to end";
}

TEST(WinWindowCloserTest, NoWindowWithTheTitleIsReported) {
    EXPECT_FALSE(WinWindowCloser().RequestClose("Nenhuma janela tem este título ç"));
}

// COM in a single-threaded apartment while the object lives, as the shell's verbs need; one
// inside it leaves COM as it was.
TEST(ComApartmentTest, RunsASingleThreadedApartmentForItsLifetime) {
    std::thread([] {
        APTTYPE type{};
        APTTYPEQUALIFIER qualifier{};
        {
            const ComApartment com;
            EXPECT_TRUE(com.Started());
            ASSERT_EQ(CoGetApartmentType(&type, &qualifier), S_OK);
            // The process's first one is its main single-threaded apartment.
            EXPECT_TRUE(type == APTTYPE_STA || type == APTTYPE_MAINSTA) << type;
            { const ComApartment inner; }
            EXPECT_EQ(CoGetApartmentType(&type, &qualifier), S_OK) << "the inner one ended COM";
        }
        EXPECT_EQ(CoGetApartmentType(&type, &qualifier), CO_E_NOTINITIALIZED);
    }).join();
}

// The arguments a Windows program is given, read as SumatraPDF reads its own (CommandLineToArgvW),
// after the program's name.
std::vector<std::string> ArgumentsOf(const std::string& parameterLine) {
    int count = 0;
    const std::wstring line = L"\"C:\\SumatraPDF.exe\" " + WideFromUtf8(parameterLine);
    LPWSTR* arguments = CommandLineToArgvW(line.c_str(), &count);
    std::vector<std::string> read;
    for (int i = 1; arguments != nullptr && i < count; ++i) {
        read.push_back(Utf8FromWide(arguments[i]));
    }
    LocalFree(arguments);
    return read;
}

// A printer's name quoted for SumatraPDF reads back as exactly one argument holding exactly it.
TEST(QuoteWindowsArgumentTest, CommandLineToArgvWReadsBackTheSameSingleArgument) {
    for (const char* argument : kAwkwardArguments) {
        if (*argument == '\0') {
            continue; // no printer named: -print-to-default
        }
        SCOPED_TRACE(argument);
        EXPECT_EQ(ArgumentsOf(SumatraParameterLine(R"(C:\Impressão\PDF\{A}.pdf)", argument)),
                  (std::vector<std::string>{"-print-to", argument, "-print-settings", "noscale",
                                            R"(C:\Impressão\PDF\{A}.pdf)"}))
            << SumatraParameterLine(R"(C:\Impressão\PDF\{A}.pdf)", argument);
    }
}

// Wine's printers are the queues of the CUPS that CUPS_SERVER names: the dev CUPS of dev/cups.sh.
TEST(ShellProgramLauncherTest, StartsTheProgramAndRefusesAMissingOne) {
    TemporaryDirectory folder;
    const auto program = folder.path() / "SumatraPDF.exe";
    std::filesystem::copy_file(AGENT_TEST_SLEEPER, program);
    ShellProgramLauncher launcher;
    ToolhelpProcessTable table;

    launcher.Start(Utf8FromPath(program),
                   "-print-to-default \"C:\\pasta com espaço\\a.pdf\" --parent=" +
                       std::to_string(GetCurrentProcessId()));

    // The shell starts it on its own time: look until it is there.
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    std::optional<int> started;
    while (!started && std::chrono::steady_clock::now() < deadline) {
        for (const auto& entry : table.Snapshot().value_or(std::vector<ProcessTable::Entry>{})) {
            if (entry.imageName == "SumatraPDF.exe") {
                started = entry.pid;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(started) << "SumatraPDF.exe never showed in the process list";
    EXPECT_TRUE(table.Terminate(*started));

    EXPECT_THROW(launcher.Start(Utf8FromPath(folder.path() / "Ausente.exe"), ""),
                 ProgramLaunchError);
}

// The link "Criar atalho" makes, read back through the shell: its target and working folder, both
// with accents, and a second write replacing the first; a working folder past MAX_PATH comes back
// whole. (A target past MAX_PATH Wine's shell link reads back empty.)
TEST(StartupShortcutTest, WritesALinkToTheProgramStartedInItsFolder) {
    const std::string name =
        "Servidor de impressão (teste " + std::to_string(GetCurrentProcessId()) + ")";
    const auto link = StartupFolder() / PathFromUtf8(name + ".lnk");
    struct RemoveAtEnd {
        std::filesystem::path path;
        ~RemoveAtEnd() {
            std::error_code ignored;
            std::filesystem::remove(path, ignored);
        }
    } removeAtEnd{link};
    const auto installed = PathFromUtf8("C:\\Servidor de impressão");
    auto deep = installed;
    while (deep.native().size() <= MAX_PATH) {
        deep /= PathFromUtf8("Impressão Fiscal ção");
    }
    const std::filesystem::path folders[] = {installed, deep};
    for (const auto& folder : folders) {
        SCOPED_TRACE(Utf8FromPath(folder));
        const auto program = installed / "servidor-impressao.exe";

        WriteStartupShortcut(name, installed / "antigo.exe", installed);
        WriteStartupShortcut(name, program, folder);

        ASSERT_TRUE(std::filesystem::exists(link));
        const ShortcutTarget target = ReadShortcut(link);
        EXPECT_EQ(Utf8FromPath(target.program), Utf8FromPath(program));
        EXPECT_EQ(Utf8FromPath(target.workingFolder), Utf8FromPath(folder));
    }
}

// The log is written in the ANSI code page, as Windows programs write text files: in CP1252
// (Western European Windows, and Wine under a Western locale) "ã" and "ç" are one byte each, and
// a character the code page lacks becomes its substitute.
TEST(WindowsErrorLogTest, WritesTheLogInTheAnsiCodePage) {
    if (GetACP() != 1252) {
        GTEST_SKIP() << "the ANSI code page here is " << GetACP() << ", not 1252";
    }
    TemporaryDirectory folder;
    std::filesystem::create_directory(folder.path() / "LOG");
    ScopedCurrentDirectory cwd(folder.path());

    RegistrarErro("Impressão não concluída: peça ç, 漢");

    EXPECT_EQ(ReadFileBytes(folder.path() / "LOG" / "AppErro.txt"),
              std::string("Erro -> Impress\xe3o n\xe3o conclu\xed") + "da: pe\xe7" +
                  "a \xe7, ?\r\n");
}

// The working folder is the current directory, read whole: under a name outside the ANSI code
// page and nested past MAX_PATH, App.ini and the log are looked for there, and the log's
// replacement (a file beside it renamed over it) works there.
TEST(WindowsWorkingFolderTest, TheSettingsAndTheLogAreInAnyWorkingFolder) {
    struct Case {
        const char* name;
        int depth; // folders of 20 characters below an accented one
    };
    const Case cases[] = {{"accented", 1}, {"past MAX_PATH", 14}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryDirectory root(u8"Impressão ç");
        auto working = root.path();
        for (int i = 0; i < c.depth; ++i) {
            working /= std::filesystem::path(u8"Impressão Fiscal ção");
        }
        std::filesystem::create_directories(working / "LOG");
        ASSERT_EQ(working.native().size() > MAX_PATH, c.depth > 1);
        const ScopedCurrentDirectory cwd(working);

        EXPECT_EQ(Utf8FromPath(WorkingFolder()), Utf8FromPath(working));
        EXPECT_EQ(Utf8FromPath(settings::FilePath()), Utf8FromPath(working / "App.ini"));
        EXPECT_EQ(Utf8FromPath(ErrorLogPath()), Utf8FromPath(working / "LOG" / "AppErro.txt"));

        RegistrarErro("primeira falha");
        RegistrarErro("segunda");
        EXPECT_EQ(ReadFileBytes(working / "LOG" / "AppErro.txt"), "Erro -> segunda\r\n");
        int entries = 0;
        for ([[maybe_unused]] const auto& entry :
             std::filesystem::directory_iterator(working / "LOG")) {
            ++entries;
        }
        EXPECT_EQ(entries, 1) << "nothing left beside the log";
    }
}

} // namespace
