// The error log's cases that need POSIX: the locale's character sets, symbolic links and FIFOs,
// and a write cut short by a file-size limit in a forked child.
#include "ErrorLogFixture.h"
#include "common/ErrorLog.h"
#include "support/FileContent.h"
#include "support/InChild.h"

#include <clocale>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Switches the character-set category of the process locale for one scope.
class ScopedCharsetLocale {
public:
    explicit ScopedCharsetLocale(const char* name)
        : m_previous(std::setlocale(LC_CTYPE, nullptr)),
          m_active(std::setlocale(LC_CTYPE, name) != nullptr) {}
    ~ScopedCharsetLocale() { std::setlocale(LC_CTYPE, m_previous.c_str()); }
    ScopedCharsetLocale(const ScopedCharsetLocale&) = delete;
    ScopedCharsetLocale& operator=(const ScopedCharsetLocale&) = delete;

    bool active() const { return m_active; }

private:
    std::string m_previous;
    bool m_active;
};

TEST_F(ErrorLogTest, WritesInTheLocaleCharacterSet) {
    std::filesystem::create_directory(folder.path() / "LOG");
    struct Case {
        const char* locale;
        std::string message;
        std::string bytes;
    };
    const Case cases[] = {
        {"C.UTF-8", "impressão ç", "Erro -> impress\xC3\xA3o \xC3\xA7\r\n"},
        {"C.UTF-8", "bad \xFF byte", "Erro -> bad ? byte\r\n"},
        {"pt_BR.ISO-8859-1", "impressão ç", "Erro -> impress\xE3o \xE7\r\n"},
        {"pt_BR.ISO-8859-1", "日本 €", "Erro -> ?? ?\r\n"},
        {"pt_BR.ISO-8859-1", "emoji 😀 fim", "Erro -> emoji ? fim\r\n"},
        {"C", "ação", "Erro -> a??o\r\n"},
        // Latin-1 holds the C1 controls as single bytes: CSI (U+009B) would reach the file as
        // 0x9B, which a terminal reading Latin-1 takes as the start of an escape sequence.
        {"pt_BR.ISO-8859-1",
         "a\xC2\x9B"
         "2Jb ç",
         "Erro -> a 2Jb \xE7\r\n"},
        {"pt_BR.ISO-8859-1", "\x1B]0;título\x07", "Erro ->  ]0;t\xEDtulo \r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + ": " + c.message);
        ScopedCharsetLocale locale(c.locale);
        if (!locale.active()) {
            ADD_FAILURE() << "locale " << c.locale << " is not installed (dev/install-packages.sh)";
            continue;
        }
        RegistrarErro(c.message);
        EXPECT_EQ(ReadFileBytes(Log()), c.bytes);
    }
}

// The log is written only into a regular file of its own: never through a symbolic link (the
// file it names stays as it was, or is not created), never into a FIFO, and a FIFO never blocks
// the caller, whether someone reads it or not.
TEST_F(ErrorLogTest, LinksAndSpecialFilesAreRefusedWithoutBlocking) {
    const std::filesystem::path logFolder = folder.path() / "LOG";
    const std::filesystem::path outside = folder.path() / "alvo.txt";
    struct Case {
        const char* name;
        std::function<void()> arrange;
        const char* reason;
    };
    const Case cases[] = {
        {"link to another file",
         [&] {
             WriteFileBytes(outside, "intacto");
             std::filesystem::create_symlink(outside, Log());
         },
         "é um link simbólico"},
        {"link to a file that does not exist",
         [&] { std::filesystem::create_symlink(outside, Log()); }, "é um link simbólico"},
        {"FIFO that nobody reads", [&] { ASSERT_EQ(::mkfifo(Log().c_str(), 0600), 0); },
         "não é um arquivo comum"},
        {"FIFO with a reader", [&] { ASSERT_EQ(::mkfifo(Log().c_str(), 0600), 0); },
         "não é um arquivo comum"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(logFolder);
        std::filesystem::remove(outside);
        std::filesystem::create_directory(logFolder);
        c.arrange();
        const bool withReader = std::string(c.name) == "FIFO with a reader";
        const int reader = withReader ? ::open(Log().c_str(), O_RDONLY | O_NONBLOCK) : -1;
        const std::string expected = "Unable to write to " + Log().string() + ": " + c.reason;

        const auto status = RunInChild([&] {
            try {
                RegistrarErro("falha");
            } catch (const ErrorLogError& error) {
                return std::string(error.what()) == expected ? 0 : 2;
            }
            return 3;
        });

        ASSERT_TRUE(status.has_value()) << "the write blocked";
        EXPECT_EQ(*status, 0) << "not refused with: " << expected;
        if (reader >= 0) {
            char byte = 0;
            EXPECT_LE(::read(reader, &byte, 1), 0) << "the FIFO received the log line";
            ::close(reader);
        }
        if (std::filesystem::exists(outside)) {
            EXPECT_EQ(ReadFileBytes(outside), "intacto");
        }
        EXPECT_EQ(std::filesystem::exists(outside), std::string(c.name) == "link to another file");
    }
}

int OpenDescriptors() {
    int count = 0;
    if (DIR* dir = ::opendir("/proc/self/fd")) {
        while (::readdir(dir) != nullptr) {
            ++count;
        }
        ::closedir(dir);
    }
    return count;
}

// A write that fails (here a file-size limit, as a full disk would) raises, keeps the previous
// line and leaves no other file in LOG.
TEST_F(ErrorLogTest, FailedWriteRaisesKeepsThePreviousLineAndReleasesTheFile) {
    std::filesystem::create_directory(folder.path() / "LOG");
    RegistrarErro("anterior");
    // In a child: a file-size limit makes the write itself fail after the file was opened.
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4, 4};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const int before = OpenDescriptors();
        bool raised = false;
        try {
            RegistrarErro("uma mensagem maior que quatro bytes");
        } catch (const ErrorLogError&) {
            raised = true;
        }
        ::_exit(raised && OpenDescriptors() == before ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the write error was not raised or the file stayed open";
    EXPECT_EQ(ReadFileBytes(Log()), "Erro -> anterior\r\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path() / "LOG"),
                            std::filesystem::directory_iterator()),
              1);

    // The file can be recreated afterwards.
    RegistrarErro("de novo");
    EXPECT_EQ(ReadFileBytes(Log()), "Erro -> de novo\r\n");
}

} // namespace
