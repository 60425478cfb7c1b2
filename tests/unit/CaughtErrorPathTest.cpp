/*
 * Checks the error path that runs a body and, when the body throws, writes an "Erro -> " line to
 * LOG/AppErro.txt, switches the poll timer on and shows a notice with the given caption. The fake
 * timer's switch hook and JournalNotices append to one shared Journal. Each entry notes whether
 * the log existed or the timer was on at that moment, so the tests read the order of the steps
 * from the entries alone. The temporary folder is made current, and the tests expect the log to
 * appear in it.
 */
#include "common/CaughtErrorPath.h"

#include "common/Utf8Path.h"
#include "support/FakePollTimer.h"
#include "support/FileContent.h"
#include "support/TemporaryDirectory.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <vector>

namespace {

// Records each step of the path with what was already done at that moment.
struct Journal {
    std::vector<std::string> steps;
    std::filesystem::path log;
    // Checked at the moment of each step, so "enable (log written)" shows that the log was written
    // before the timer came on.
    bool LogWritten() const { return std::filesystem::exists(log); }
};

class JournalNotices : public Notices {
public:
    JournalNotices(Journal& journal, const PollTimer& timer) : m_journal(journal), m_timer(timer) {}
    void Show(const std::string& caption, const std::string& text) override {
        m_journal.steps.push_back("notice " + caption + " | " + text +
                                  (m_timer.Enabled() ? " (timer on)" : ""));
    }

private:
    Journal& m_journal;
    const PollTimer& m_timer;
};

class CaughtErrorPathTest : public testing::Test {
protected:
    CaughtErrorPathTest() {
        // Each switch of the timer, with whether the log was written by then.
        timer.onSetEnabled = [this](bool enabled) {
            journal.steps.push_back(std::string(enabled ? "enable" : "disable") +
                                    (journal.LogWritten() ? " (log written)" : ""));
        };
    }

    TemporaryDirectory folder;
    ScopedCurrentDirectory cwd{folder.path()};
    // Members initialise in declaration order: the journal needs folder, and notices and path need
    // journal and timer, so the order must stay.
    Journal journal{{}, folder.path() / "LOG" / "AppErro.txt"};
    FakePollTimer timer;
    JournalNotices notices{journal, timer};
    CaughtErrorPath path{timer, notices};
};

TEST_F(CaughtErrorPathTest, LogsThenReenablesTheTimerThenShowsTheNotice) {
    std::filesystem::create_directory(folder.path() / "LOG");
    // A non-default interval, checked afterwards to show that the path only switches the timer on
    // and leaves its interval alone.
    timer.SetInterval(5000);

    path.Run("Erro ao imprimir registro", [] { throw std::runtime_error("Lost connection"); });

    EXPECT_EQ(ReadFileBytes(journal.log), "Erro -> Lost connection\r\n");
    EXPECT_EQ(journal.steps, (std::vector<std::string>{
                                 "enable (log written)",
                                 "notice Erro ao imprimir registro | Lost connection (timer on)"}));
    EXPECT_EQ(timer.Interval(), 5000);
}

TEST_F(CaughtErrorPathTest, MissingLogFolderStillReenablesTheTimerAndShowsBothFailures) {
    // No LOG folder is made here, so the write fails; the body's notice still comes first and the
    // log failure follows as a second notice.
    path.Run("Erro ao limpar fila de impressão", [] { throw std::runtime_error("Recusado"); });

    EXPECT_TRUE(timer.Enabled());
    ASSERT_EQ(journal.steps.size(), 3U);
    EXPECT_EQ(journal.steps[0], "enable");
    EXPECT_EQ(journal.steps[1], "notice Erro ao limpar fila de impressão | Recusado (timer on)");
    // The system's own words for the missing folder follow the file's name.
    const std::string logFailure = "notice Erro ao gravar o log de erros | Unable to write to " +
                                   Utf8FromPath(journal.log) + ": ";
    EXPECT_EQ(journal.steps[2].substr(0, logFailure.size()), logFailure);
    EXPECT_GT(journal.steps[2].size(), logFailure.size() + std::string(" (timer on)").size());
    EXPECT_TRUE(journal.steps[2].ends_with(" (timer on)"));
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "LOG"));
}

TEST_F(CaughtErrorPathTest, BodyWithoutErrorTakesNoStep) {
    bool ran = false;
    path.Run("x", [&] { ran = true; });
    EXPECT_TRUE(ran);
    EXPECT_TRUE(journal.steps.empty());
}

TEST_F(CaughtErrorPathTest, ErrorsOfAnyKindAreCaught) {
    std::filesystem::create_directory(folder.path() / "LOG");
    // A thrown value that carries no message gets the fixed text "Erro inesperado" in both the log
    // and the notice.
    path.Run("c", [] { throw 7; });
    EXPECT_EQ(ReadFileBytes(journal.log), "Erro -> Erro inesperado\r\n");
    EXPECT_EQ(journal.steps.back(), "notice c | Erro inesperado (timer on)");
}

} // namespace
