/*
 * Integration tests start a shell script through PosixProgramLauncher and read back the files it
 * leaves in a temporary folder. They check how the parameter line is split, that Start returns at
 * once, and where the child's standard streams go. They also check its working directory, signal
 * mask, process group and session, and that ended children are reaped. The fixture writes the
 * script and reads its records, and ChildrenOfThisProcess scans /proc to see the children the
 * launcher holds. Each record is renamed into place, so polling for its name never reads a
 * half-written file, and each program ends as soon as a file named go exists.
 */
#include "platform/linux/PosixProgramLauncher.h"

#include "support/FileContent.h"
#include "support/PollUntil.h"
#include "support/TemporaryDirectory.h"

#include <csignal>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A stand-in program: records its arguments (NUL-terminated), where its standard streams go, its
// working directory and its blocked signals, then waits for a "go" file (10 s at most) and says
// whether it came. Each record appears at once, renamed into place.
constexpr const char* kRecorder = R"(#!/bin/sh
# Builtins only: the shell blocks signals for a moment around each fork.
while read -r line; do case $line in SigBlk:*) blocked=$line ;; esac; done </proc/$$/status
here=$(dirname "$0")
for a in "$@"; do printf '%s\0' "$a"; done >"$here/args.tmp" && mv "$here/args.tmp" "$here/args"
streams=$(readlink /proc/$$/fd/0 /proc/$$/fd/1 /proc/$$/fd/2)
{
    echo "$streams"
    pwd
    echo "$blocked"
} >"$here/state.tmp" && mv "$here/state.tmp" "$here/state"
i=0
while [ ! -e "$here/go" ] && [ $i -lt 200 ]; do sleep 0.05; i=$((i + 1)); done
if [ -e "$here/go" ]; then echo released; else echo timed-out; fi >"$here/end.tmp"
mv "$here/end.tmp" "$here/end"
)";

// Splits at each NUL and keeps only NUL-terminated parts: "a\0\0b" gives {"a", ""} and drops the
// trailing "b", and an empty text gives no parts, as the NoParameters row expects.
std::vector<std::string> SplitAtNul(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\0', start)) != std::string::npos; start = end + 1) {
        parts.push_back(text.substr(start, end - start));
    }
    return parts;
}

// The children of this process, with their state letter ('Z': ended, not waited for).
struct Child {
    pid_t pid;
    char state;
};
// Scans every /proc entry and keeps those whose stat names this process as parent. The
// parenthesized command name may hold blanks or parentheses, so the fields are read after the last
// ')': the state letter, then the parent pid. Entries whose stat has no ')' are skipped.
std::vector<Child> ChildrenOfThisProcess() {
    std::vector<Child> children;
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc")) {
        const std::string stat = ReadFileBytes(entry.path() / "stat");
        const std::size_t close = stat.rfind(')');
        if (close == std::string::npos) {
            continue;
        }
        char state = 0;
        int parent = 0;
        std::istringstream(stat.substr(close + 1)) >> state >> parent;
        if (parent == ::getpid()) {
            // Only a process entry can name this process as parent, so the folder name parses as
            // its pid.
            children.push_back(
                {static_cast<pid_t>(std::stoi(entry.path().filename().string())), state});
        }
    }
    return children;
}

int CountZombieChildren() {
    int zombies = 0;
    for (const Child& child : ChildrenOfThisProcess()) {
        zombies += child.state == 'Z' ? 1 : 0;
    }
    return zombies;
}

class PosixProgramLauncherTest : public testing::Test {
protected:
    // The permission bits are replaced wholesale, so the not-executable case ends with read and
    // write for the owner only.
    fs::path WriteProgram(const std::string& name, const std::string& content,
                          fs::perms permissions) {
        const fs::path path = m_folder.path() / name;
        WriteFileBytes(path, content);
        fs::permissions(path, permissions);
        return path;
    }

    fs::path Recorder() { return WriteProgram("recorder.sh", kRecorder, fs::perms::owner_all); }

    bool Exists(const char* name) const { return fs::exists(m_folder.path() / name); }
    std::string Read(const char* name) const { return ReadFileBytes(m_folder.path() / name); }

    // A fresh folder for each test, so record names such as args and go never carry over between
    // tests.
    TemporaryDirectory m_folder;
    PosixProgramLauncher m_launcher;
};

struct ArgumentsCase {
    const char* name;
    const char* parameterLine;
    std::vector<std::string> expected;
};

// Each row pairs one Windows-style parameter line with the argv the program must receive; the
// second row shows quotes and backslashes follow Windows rules rather than the shell's, so a
// trailing backslash stays literal.
const ArgumentsCase kArgumentCases[] = {
    {"SumatraLine",
     R"(-print-to-default -print-settings "noscale" "/tmp/a b/c.pdf")",
     {"-print-to-default", "-print-settings", "noscale", "/tmp/a b/c.pdf"}},
    {"QuotesBackslashesAndEmpty", R"(a\"b "" "x""y" C:\dir\)", {"a\"b", "", "x\"y", "C:\\dir\\"}},
    {"NoParameters", "", {}},
};

class PosixProgramLauncherArgumentsTest : public PosixProgramLauncherTest,
                                          public testing::WithParamInterface<ArgumentsCase> {};

TEST_P(PosixProgramLauncherArgumentsTest, ProgramReceivesTheSplitArguments) {
    const fs::path program = Recorder();
    // go is written first, so the recorder ends as soon as it has written its records.
    WriteFileBytes(m_folder.path() / "go", "");

    m_launcher.Start(program.string(), GetParam().parameterLine);

    ASSERT_TRUE(PollUntil([&] { return Exists("args"); })) << "the program did not run";
    EXPECT_EQ(SplitAtNul(Read("args")), GetParam().expected);
}

// Row names become test names, so each must be unique and built of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Rows, PosixProgramLauncherArgumentsTest, testing::ValuesIn(kArgumentCases),
                         [](const testing::TestParamInfo<ArgumentsCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(PosixProgramLauncherTest, ReturnsAtOnceHiddenInTheWorkingDirectoryAndLeavesNoZombie) {
    const fs::path program = Recorder();
    const ScopedCurrentDirectory inFolder(m_folder.path());
    // The agent may block signals of its own; the program must not inherit that.
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGTERM);
    sigset_t previous;
    // SIGTERM is blocked around Start only and the old mask is then restored; the expected
    // all-clear SigBlk line shows the child did not keep that block.
    ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &blocked, &previous), 0);

    m_launcher.Start(program.string(), "x");
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);

    // Start has returned while the program still waits for "go": it did not wait for it.
    ASSERT_TRUE(PollUntil([&] { return Exists("state"); })) << "the program did not run";
    WriteFileBytes(m_folder.path() / "go", "");
    ASSERT_TRUE(PollUntil([&] { return Exists("end"); }));
    EXPECT_EQ(Read("end"), "released\n");
    // Standard input, output and error all lead to /dev/null, and the working directory is the
    // folder this test made current, compared in canonical form.
    EXPECT_EQ(Read("state"), "/dev/null\n/dev/null\n/dev/null\n" +
                                 fs::canonical(m_folder.path()).string() +
                                 "\nSigBlk:\t0000000000000000\n");
    // Reaping may lag the program's end, so Running is polled until it reaches 0 before /proc is
    // checked for zombies.
    EXPECT_TRUE(PollUntil([&] { return m_launcher.Running() == 0; }))
        << "the ended program was not reaped";
    EXPECT_EQ(CountZombieChildren(), 0) << "the ended program stays a zombie";
}

// Programs that hang (a viewer waiting on a dialog nobody sees) cost the agent no thread each;
// each runs in a process group of its own within the agent's session, so a terminal's Ctrl+C
// does not reach it but the session's end does. Once they end they are reaped.
TEST_F(PosixProgramLauncherTest, HangingProgramsCostNoThreadAndAreReapedOnceTheyEnd) {
    const fs::path program = Recorder();
    // Each thread of this process is one entry of /proc/self/task.
    const auto threads = [] {
        return std::distance(fs::directory_iterator("/proc/self/task"), fs::directory_iterator());
    };
    const auto threadsBefore = threads();

    for (int i = 0; i < 3; ++i) {
        m_launcher.Start(program.string(), "x");
    }

    // The three programs share one folder, so state appearing shows only that one of them ran; all
    // three stay blocked until go is written.
    ASSERT_TRUE(PollUntil([&] { return Exists("state"); })) << "the programs did not run";
    EXPECT_EQ(threads(), threadsBefore);
    EXPECT_EQ(m_launcher.Running(), 3U);
    const std::vector<Child> children = ChildrenOfThisProcess();
    EXPECT_EQ(children.size(), 3U);
    for (const Child& child : children) {
        // A process group id equal to the pid means the child leads its own group; getsid(0) gives
        // this process's session.
        EXPECT_EQ(::getpgid(child.pid), child.pid) << "not in a process group of its own";
        EXPECT_EQ(::getsid(child.pid), ::getsid(0)) << "not in the agent's session";
    }

    WriteFileBytes(m_folder.path() / "go", "");
    EXPECT_TRUE(PollUntil([&] { return m_launcher.Running() == 0; }));
    EXPECT_EQ(CountZombieChildren(), 0);
}

TEST_F(PosixProgramLauncherTest, ProgramThatCannotRunRaisesNamingIt) {
    struct Case {
        const char* name;
        fs::path program;
        const char* reason;
    };
    // The scripts are written while the array is built, before the loop; the folder case passes
    // the temporary directory itself.
    const Case cases[] = {
        {"missing", m_folder.path() / "SumatraPDF.exe", "não existe"},
        {"not executable",
         WriteProgram("noexec.sh", "#!/bin/sh\n", fs::perms::owner_read | fs::perms::owner_write),
         "permissão"},
        {"not a program", WriteProgram("garbage.exe", "MZ garbage", fs::perms::owner_all),
         "não é um programa"},
        {"folder", m_folder.path(), "pasta"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            // A ProgramLaunchError must escape Start and name both the path and the reason; any
            // other exception type fails the test.
            m_launcher.Start(c.program.string(), "-print-to-default");
            ADD_FAILURE() << "no error raised";
        } catch (const ProgramLaunchError& error) {
            const std::string text = error.what();
            EXPECT_NE(text.find(c.program.string()), std::string::npos) << text;
            EXPECT_NE(text.find(c.reason), std::string::npos) << text;
        }
    }
}

} // namespace
