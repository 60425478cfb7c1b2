// The settings file's cases that need POSIX: FIFOs, symbolic links, files of the kernel,
// permission bits and a user without root's rights, and a file-size limit in a forked child.
#include "IniFileFixture.h"
#include "common/IniFile.h"

#include <filesystem>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <set>
#include <signal.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Owns a file descriptor in the tests' child-process plumbing.
class Fd {
public:
    // -1 stands for no descriptor: Reset and the destructor close only values of zero or more, so
    // a default Fd closes nothing.
    explicit Fd(int fd = -1) : m_fd(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { Reset(); }
    // Closes what is held before taking fd, so each descriptor is closed once, by whichever Fd
    // holds it last.
    void Reset(int fd = -1) {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
        m_fd = fd;
    }
    int Get() const { return m_fd; }

private:
    int m_fd;
};

// Runs body in a forked child and returns the text it produced, so limits and user changes do
// not leak into the test process. With dropPrivileges the child becomes "nobody" first, because
// root ignores permission bits.
std::string InChild(bool dropPrivileges, const std::function<std::string()>& body) {
    int ends[2];
    // pipe fills ends[0] with the read end and ends[1] with the write end; when it fails nothing
    // is open yet.
    if (::pipe(ends) != 0) {
        return "pipe failed";
    }
    Fd readEnd(ends[0]);
    Fd writeEnd(ends[1]);
    // After fork both processes hold both ends; each side closes the end it does not use.
    const pid_t pid = ::fork();
    if (pid == 0) {
        readEnd.Reset();
        std::string result;
        // Only a root child changes user; any other user runs body as itself. setgroups and setgid
        // come before setuid, since once the user id is no longer root the groups can no longer be
        // changed.
        if (dropPrivileges && ::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)) {
            result = "cannot drop privileges";
        } else {
            // An exception from body becomes its message, so the parent compares it like any other
            // result.
            try {
                result = body();
            } catch (const std::exception& error) {
                result = error.what();
            }
        }
        // One write carries the whole result; a short one gives exit status 1. _exit ends the
        // child without running the exit handlers and static destructors copied from the test
        // process.
        const ssize_t written = ::write(writeEnd.Get(), result.data(), result.size());
        ::_exit(written == static_cast<ssize_t>(result.size()) ? 0 : 1);
    }
    // The parent drops its write end before reading: while it held one, read would never see end
    // of file.
    writeEnd.Reset();
    if (pid < 0) {
        return "fork failed";
    }
    std::string result;
    char buffer[4096];
    ssize_t n = 0;
    // Reads until read returns 0, once the child's write end is closed, or -1 on error.
    while ((n = ::read(readEnd.Get(), buffer, sizeof buffer)) > 0) {
        result.append(buffer, static_cast<std::size_t>(n));
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child killed by a signal or exiting non-zero yields "child failed: " plus whatever it
    // wrote, which no expected text matches.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return "child failed: " + result;
    }
    return result;
}

// A FIFO is no settings file: its reader gets the default, without waiting for a writer.
TEST_F(IniFileTest, ReadGivesDefaultWhenTheFileIsAFifo) {
    const fs::path fifo = m_dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(IniFile(fifo).ReadString("S", "CNPJ", "padrão"), "padrão");
}

TEST_F(IniFileTest, FailsWhenThePathIsALinkLoopAFifoOrAKernelFile) {
    // The link target "loop" is relative to the link's own folder, so the link points to itself.
    fs::create_symlink("loop", m_dir / "loop");
    ASSERT_EQ(::mkfifo((m_dir / "fifo").c_str(), 0600), 0);
    const std::vector<fs::path> paths = {
        m_dir / "loop",  // a link to itself
        m_dir / "fifo",  // not a regular file
        "/proc/version", // a file even root cannot replace
    };
    for (const auto& path : paths) {
        SCOPED_TRACE(path);
        IniFile ini(path);
        EXPECT_EQ(TryWrite(ini, "S", "K", "v"), Expected(path));
    }
    // The failed writes leave the FIFO a FIFO and put no new name in the folder.
    EXPECT_TRUE(fs::is_fifo(m_dir / "fifo"));
    EXPECT_EQ(Names(m_dir), (std::set<std::string>{"fifo", "loop"}));
}

TEST_F(IniFileTest, HonoursPermissionsOfFileAndFolder) {
    struct Row {
        std::string name;
        fs::perms folder;
        fs::perms file;
        bool writable;
    };
    const auto all = fs::perms::all;
    // closedFolder lacks every write bit, so nothing can be created, renamed or removed in it; a
    // writable file inside can still be changed in place.
    const auto readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    const auto readWrite =
        readOnly | fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    const auto closedFolder = fs::perms::owner_read | fs::perms::owner_exec |
                              fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec;
    const std::vector<Row> rows = {
        {"read-only file", all, readOnly, false},
        {"read-only file in a read-only folder", closedFolder, readOnly, false},
        {"writable file in a read-only folder is rewritten in place", closedFolder, readWrite,
         true},
        {"writable file in a writable folder", all, readWrite, true},
    };
    fs::permissions(m_dir, all);
    const std::string original = "[S]\nK=old\n";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.name);
        const fs::path folder = m_dir / std::to_string(i);
        fs::create_directory(folder);
        const fs::path path = Put(folder / "App.ini", original);
        // The file is made and its mode set while its folder is still writable; closing the folder
        // comes last.
        fs::permissions(path, row.file);
        fs::permissions(folder, row.folder);

        const std::string result = InChild(true, [&] {
            IniFile ini(path);
            return TryWrite(ini, "S", "K", "new");
        });
        // GTEST_SKIP ends the whole test, so the rows after this one are not run either.
        if (result == "cannot drop privileges") {
            GTEST_SKIP() << "needs a user id without root's rights";
        }
        EXPECT_EQ(result, row.writable ? "written" : Expected(path));
        EXPECT_EQ(Contents(path), row.writable ? "[S]\nK=new\n" : original);
        // Whether or not the write succeeded, the file keeps its mode and no temporary name is
        // left beside it.
        EXPECT_EQ(fs::status(path).permissions(), row.file);
        EXPECT_EQ(Names(folder), std::set<std::string>{"App.ini"});
    }
}

TEST_F(IniFileTest, ShortWriteLeavesTheOriginalAndNoTemporaryFile) {
    const std::string original = "[S]\nK=old\n";
    const fs::path path = Put("App.ini", original);
    const std::string result = InChild(false, [&] {
        // A file-size limit makes the kernel stop the write part-way, like a full disk.
        ::signal(SIGXFSZ, SIG_IGN);
        // With SIGXFSZ ignored, a write past the limit fails with an error instead of killing the
        // child. 64 bytes hold the 10-byte original but not a rewrite carrying a 1000-character
        // value.
        const rlimit limit{64, 64};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
            return std::string("cannot limit file size");
        }
        IniFile ini(path);
        return TryWrite(ini, "S", "K", std::string(1000, 'x'));
    });
    EXPECT_EQ(result, Expected(path));
    EXPECT_EQ(Contents(path), original);
    EXPECT_EQ(Names(m_dir), std::set<std::string>{"App.ini"});
}

TEST_F(IniFileTest, RewriteKeepsPermissionBits) {
    const fs::path path = Put("App.ini", "[S]\nK=old\n");
    // Owner read-write and group read only: the rewrite must neither widen nor narrow these bits.
    const auto mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    fs::permissions(path, mode);
    IniFile ini(path);
    ini.WriteString("S", "K", "new");
    EXPECT_EQ(Contents(path), "[S]\nK=new\n");
    EXPECT_EQ(fs::status(path).permissions(), mode);
}

TEST_F(IniFileTest, WritesThroughSymlinks) {
    fs::create_directory(m_dir / "real");
    const fs::path target = Put("real/App.ini", "[S]\nK=old\n");
    // App.ini leads, by an absolute link, to middle.ini, which leads by a link relative to m_dir
    // to real/App.ini.
    fs::create_symlink("real/App.ini", m_dir / "middle.ini");
    fs::create_symlink(m_dir / "middle.ini", m_dir / "App.ini");

    IniFile ini(m_dir / "App.ini");
    ini.WriteString("S", "K", "new");

    // Both links stay links after the write, the new text lands in the target and no temporary
    // file is left in its folder.
    EXPECT_TRUE(fs::is_symlink(m_dir / "App.ini"));
    EXPECT_TRUE(fs::is_symlink(m_dir / "middle.ini"));
    EXPECT_EQ(Contents(target), "[S]\nK=new\n");
    EXPECT_EQ(ini.ReadString("S", "K", ""), "new");
    EXPECT_EQ(Names(m_dir / "real"), std::set<std::string>{"App.ini"});
}

} // namespace
