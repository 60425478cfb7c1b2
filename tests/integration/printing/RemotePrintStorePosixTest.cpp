#include "RemotePrintStoreFixture.h"
#include "os/OutputFile.h"
#include "support/InChild.h"
#include "support/TemporaryDirectory.h"

#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace store_test;

namespace {

// A document is written only into a regular file of its own: never through a symbolic link or a
// hard link (the other file stays as it was, bytes and mode), never into a FIFO, without waiting
// for one, and readable by its owner only, even when a file of that name was there before with
// wider permissions.
TEST_F(RemotePrintStoreTest, DocumentsGoOnlyIntoRegularFilesOfTheOwnersOwn) {
    m_server->insertJob("impressoes_remotas", guid("j"), m_cnpj, "PC-A", "nota fiscal", "S");
    TemporaryDirectory folder;
    const auto spool = folder.path() / "job.pdf";
    const auto outside = folder.path() / "alvo.txt";
    struct Case {
        const char* name;
        std::function<void()> arrange;
        const char* reason; // empty: written
        bool outsideFile;   // whether the arrangement made the other file
    };
    const Case cases[] = {
        {"new file", [] {}, "", false},
        {"older file readable by all",
         [&] {
             WriteFile(spool, "conteúdo antigo e mais longo");
             std::filesystem::permissions(spool, std::filesystem::perms(0644));
         },
         "", false},
        {"link to another file",
         [&] {
             WriteFile(outside, "intacto");
             std::filesystem::create_symlink(outside, spool);
         },
         "é um link simbólico", true},
        {"link to nothing", [&] { std::filesystem::create_symlink(outside, spool); },
         "é um link simbólico", false},
        {"hard link to another file",
         [&] {
             WriteFile(outside, "intacto");
             std::filesystem::create_hard_link(outside, spool);
         },
         OutputFile::kHasOtherLinks, true},
        {"FIFO that nobody reads", [&] { ASSERT_EQ(::mkfifo(spool.c_str(), 0600), 0); },
         "No such device or address", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(spool);
        std::filesystem::remove(outside);
        c.arrange();
        if (c.outsideFile) {
            std::filesystem::permissions(outside, std::filesystem::perms(0644));
        }
        auto& query = m_store.db_busca_impressao;
        start(query, m_cnpj, "PC-A");
        query.Open();
        ASSERT_FALSE(query.Eof());

        const auto outcome = RunInChild([&] {
            try {
                query.FieldByName("ARQUIVO").SaveToFile(spool);
            } catch (const FileWriteError& error) {
                return std::string(error.what()).find(c.reason) != std::string::npos ? 1 : 2;
            }
            return 0;
        });
        finish(query);

        ASSERT_TRUE(outcome.has_value()) << "the write blocked";
        EXPECT_EQ(*outcome, std::string(c.reason).empty() ? 0 : 1);
        if (std::string(c.reason).empty()) {
            EXPECT_EQ(ReadFile(spool), "nota fiscal");
            EXPECT_EQ(std::filesystem::status(spool).permissions() & std::filesystem::perms::all,
                      std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        }
        ASSERT_EQ(std::filesystem::exists(outside), c.outsideFile);
        if (c.outsideFile) {
            EXPECT_EQ(ReadFile(outside), "intacto");
            EXPECT_EQ(std::filesystem::status(outside).permissions() & std::filesystem::perms::all,
                      std::filesystem::perms(0644));
        }
    }
}

// A write that fails part-way (a file-size limit here, as a full disk would) leaves no file
// behind, not even the older one it was emptying: a partial file would hold the room the next
// documents need, and no program may print half a document.
TEST_F(RemotePrintStoreTest, AFailedWriteLeavesNoPartialFile) {
    constexpr rlim_t kLimit = 64 * 1024;
    m_server->insertJob("impressoes_remotas", guid("j"), m_cnpj, "PC-A",
                        std::string(4 * kLimit, 'x'), "S");
    TemporaryDirectory folder;
    const auto spool = folder.path() / "job.pdf";
    WriteFile(spool, "documento anterior");
    auto& query = m_store.db_busca_impressao;
    start(query, m_cnpj, "PC-A");
    query.Open();
    ASSERT_FALSE(query.Eof());

    const auto outcome = RunInChild([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{kLimit, kLimit};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        try {
            query.FieldByName("ARQUIVO").SaveToFile(spool);
        } catch (const FileWriteError&) {
            return 1;
        }
        return 0;
    });
    finish(query);

    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(*outcome, 1) << "the failed write was not reported";
    EXPECT_FALSE(std::filesystem::exists(spool)) << "a partial file was left";
}

} // namespace
