#include "agent/OnlineStartup.h"

#include "LoopbackDatabase.h"
#include "LoopbackListener.h"
#include "PrinterListFake.h"
#include "common/MessageTexts.h"
#include "common/TParametros.h"
#include "os/linux/LibuuidGuidGenerator.h"
#include "printing/ConnectivityProbe.h"
#include "printing/PrinterRegistry.h"
#include "printing/RemotePrintStore.h"
#include "printing/database/DatabaseErrors.h"
#include "support/FakePollTimer.h"
#include "support/FileContent.h"
#include "support/PlatformFakes.h"
#include "support/RecordingMessageBoxes.h"
#include "support/StartupFakes.h"
#include "support/TemporaryDirectory.h"

#include <gmock/gmock.h>

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

ConnectionSettings DatabaseAt(unsigned port) {
    return LoopbackDatabaseAt(port, 2s);
}

// Start-up over loopback endpoints: the probe's and a "database" that takes connections into its
// backlog and never answers, so any attempt to reach it shows there.
class OnlineStartupTest : public testing::Test {
protected:
    OnlineStartupTest() {
        printSystem.onList = [this] { journal.push_back("printers listed"); };
        // Every change of the timer goes into the journal that the print system shares.
        timer.onSetEnabled = [this](bool enabled) {
            journal.push_back(enabled ? "timer on" : "timer off");
        };
        timer.onSetInterval = [this](int milliseconds) {
            journal.push_back("interval " + std::to_string(milliseconds));
        };
    }

    std::vector<std::string> journal;
    LoopbackListener database;
    RemotePrintStore store{DatabaseAt(database.port())};
    TParametros parametros{"01234567000189", "PC-A", "N", "N", "S"};
    PrinterListFake printSystem;
    LibuuidGuidGenerator guids;
    PrinterRegistry registry{store, parametros, printSystem, guids};
    FakePollTimer timer{5000};
    RecordingMessageBoxes boxes;
    RecordingApplication application;
    RecordingNotices alertaErro{journal, "alertaErro"};
};

// No internet: the one message, the quit request, and nothing else: no connection to the
// database, no printer listed, the timer untouched.
TEST_F(OnlineStartupTest, WithoutInternetShowsTheMessageAndEndsWithoutTouchingTheDatabase) {
    LoopbackListener closedProbe(false);
    const ConnectivityProbe probe("127.0.0.1", closedProbe.port());
    OnlineStartup startup(probe, registry, timer, boxes, application, alertaErro);

    EXPECT_FALSE(startup.Run());

    EXPECT_THAT(boxes.Shown(), ElementsAre(texts::kNoInternetEnd));
    EXPECT_EQ(application.terminations, 1);
    EXPECT_THAT(journal, IsEmpty());
    EXPECT_FALSE(timer.Enabled());
    EXPECT_FALSE(database.accept(0ms)) << "the database was contacted";
}

// The probe answers but nothing listens at the database's port (not started yet): the failure is
// logged and shown once, the timer runs, and its ticks try the registration again without a word
// more, at a pause that doubles from a second to a minute; no box waits for a click meanwhile.
TEST_F(OnlineStartupTest, AnUnreachableDatabaseIsToldOnceAndTriedAgainAtAGrowingPause) {
    TemporaryDirectory folder;
    std::filesystem::create_directory(folder.path() / "LOG");
    const ScopedCurrentDirectory cwd(folder.path());
    LoopbackListener probeEndpoint;
    const ConnectivityProbe probe("127.0.0.1", probeEndpoint.port());
    LoopbackListener closedDatabase(false);
    RemotePrintStore unreachable(DatabaseAt(closedDatabase.port()));
    PrinterRegistry failing(unreachable, parametros, printSystem, guids);
    OnlineStartup startup(probe, failing, timer, boxes, application, alertaErro);

    EXPECT_TRUE(startup.Run());

    EXPECT_THAT(journal,
                ElementsAre("interval 1000", "interval 1000", "timer on",
                            std::string("alertaErro ") + texts::kRegistrationPendingCaption));
    EXPECT_TRUE(startup.RegistrationPending());
    ASSERT_EQ(alertaErro.shown.size(), 1U);
    EXPECT_THAT(alertaErro.shown[0].text, testing::HasSubstr("127.0.0.1"));
    EXPECT_EQ(ReadFileBytes(folder.path() / "LOG" / "AppErro.txt"),
              "Erro -> " + alertaErro.shown[0].text + "\r\n");

    std::vector<std::string> pauses;
    for (int tick = 0; tick < 8; ++tick) {
        journal.clear();
        EXPECT_FALSE(startup.CompleteRegistration());
        ASSERT_EQ(journal.size(), 3U);
        EXPECT_EQ(journal[0], "timer off");
        pauses.push_back(journal[1]);
        EXPECT_EQ(journal[2], "timer on");
    }

    EXPECT_THAT(pauses, ElementsAre("interval 2000", "interval 4000", "interval 8000",
                                    "interval 16000", "interval 32000", "interval 60000",
                                    "interval 60000", "interval 60000"));
    EXPECT_TRUE(startup.RegistrationPending());
    EXPECT_EQ(alertaErro.shown.size(), 1U) << "the same failure was said again";
    EXPECT_THAT(boxes.Shown(), IsEmpty());
    EXPECT_EQ(application.terminations, 0);
}

} // namespace
