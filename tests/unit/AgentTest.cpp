// The agent as a user interface drives it: each event the main window forwards reaches its
// handler, and whatever a handler raises ends in the default error report. The database refuses
// every connection, so each handler's error path shows; the operating system is stood in for.
#include "agent/Agent.h"

#include "common/ErrorLog.h"
#include "common/IniFile.h"
#include "common/MessageTexts.h"
#include "support/FileContent.h"
#include "support/LoopbackPort.h"
#include "support/PollerRig.h"
#include "support/RecordingMessageBoxes.h"
#include "support/StartupFakes.h"
#include "support/TemporaryDirectory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

class SequentialGuids : public GuidGenerator {
public:
    std::optional<Bytes> Generate() override {
        Bytes bytes{};
        bytes[15] = static_cast<std::uint8_t>(++m_count);
        return bytes;
    }

private:
    unsigned m_count = 0;
};

class AgentTest : public testing::Test, protected PollerRig {
protected:
    AgentTest() {
        std::filesystem::create_directory(work.path() / "LOG");
        WriteFileBytes(work.path() / "App.ini", "[PARAMETROS]\r\nCNPJ=11222333000181\r\n");
        // A value the agent must replace: its poll interval is one second from the start.
        timer.SetInterval(5000);
    }

    std::unique_ptr<Agent> MakeAgent(unsigned probePort) {
        RemoteEndpoints endpoints;
        endpoints.database.host = "127.0.0.1";
        endpoints.database.port = refusingDatabase.port();
        endpoints.database.connectTimeout = std::chrono::seconds(1);
        endpoints.probe = ConnectivityProbe("127.0.0.1", probePort);
        return std::make_unique<Agent>(
            parametros, computerName,
            OperatorSide{boxes, prompt, application, timer, alerta, alertaErro, toolTip},
            AgentServices{Services(), guids}, std::move(endpoints),
            work.path() / "servidor-impressao");
    }

    TemporaryDirectory work;
    ScopedCurrentDirectory cwd{work.path()};
    LoopbackPort refusingDatabase{false};
    LoopbackPort probeEndpoint{true};
    LoopbackPort closedProbe{false};
    TParametros parametros;
    FixedComputerName computerName;
    RecordingMessageBoxes boxes;
    ScriptedCnpjPrompt prompt;
    RecordingApplication application;
    RecordingToolTip toolTip;
    SequentialGuids guids;
};

// Without internet the agent ends after its box. With the database not there yet (nothing
// listens at its port) it says so once in an error notice and the log, with no box to wait for a
// click, and its timer runs: each tick tries the registration again, silently, and polls only once
// it is done.
TEST_F(AgentTest, StartReadsTheSettingsThenGoesOnlineOrEnds) {
    {
        SCOPED_TRACE("no internet");
        auto agent = MakeAgent(closedProbe.port());
        EXPECT_EQ(timer.Interval(), 1000);
        agent->Start();
        EXPECT_EQ(parametros.CNPJ, "11222333000181");
        EXPECT_EQ(parametros.Computador, "CAIXA-01");
        EXPECT_THAT(boxes.Shown(), ElementsAre(texts::kNoInternetEnd));
        EXPECT_TRUE(application.Terminated());
        EXPECT_FALSE(timer.Enabled());
        EXPECT_THAT(alertaErro.shown, IsEmpty());
    }
    SCOPED_TRACE("the database not there yet");
    boxes.Clear();
    application.terminations = 0;
    auto agent = MakeAgent(probeEndpoint.port());
    agent->Start();

    EXPECT_THAT(boxes.Shown(), IsEmpty());
    EXPECT_FALSE(application.Terminated());
    EXPECT_TRUE(timer.Enabled());
    ASSERT_EQ(alertaErro.shown.size(), 1u);
    EXPECT_EQ(alertaErro.shown[0].caption, texts::kRegistrationPendingCaption);
    EXPECT_THAT(alertaErro.shown[0].text, HasSubstr("Can't connect"));
    EXPECT_EQ(ReadFileBytes(work.path() / "LOG" / "AppErro.txt"),
              "Erro -> " + alertaErro.shown[0].text + "\r\n");
    journal.clear();

    agent->OnPollTimer();

    EXPECT_THAT(journal, ElementsAre("timer off", "timer on 2000"))
        << "a tick before the registration polled, or told the operator again";
    EXPECT_THAT(boxes.Shown(), IsEmpty());
    EXPECT_THAT(toolTip.given, IsEmpty()) << "nothing printed: the tooltip stays the title";
}

// Each menu command reaches its own handler; what a handler raises ends in the default error
// report, and the clearing commands report on their own error path instead.
TEST_F(AgentTest, EachMenuCommandReachesItsHandler) {
    struct Case {
        TrayCommand command;
        int showings;                          // of the CNPJ dialog
        std::vector<std::string> errorNotices; // captions
        const char* box;                       // the one box's start, or nullptr for none
    };
    const Case cases[] = {
        {TrayCommand::ChangeCnpj, 1, {}, nullptr},
        {TrayCommand::ClearPrintQueue, 0, {texts::kClearQueueFailedCaption}, nullptr},
        {TrayCommand::ResetPrinterList, 0, {texts::kClearPrintersFailedCaption}, nullptr},
        {TrayCommand::CloseAgent, 0, {}, "error: "},
    };
    auto agent = MakeAgent(probeEndpoint.port());
    agent->Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.command));
        boxes.Clear();
        alertaErro.shown.clear();
        prompt.showings = 0;

        agent->OnMenuCommand(c.command);

        EXPECT_EQ(prompt.showings, c.showings);
        std::vector<std::string> captions;
        for (const Notice& notice : alertaErro.shown) {
            captions.push_back(notice.caption);
        }
        EXPECT_EQ(captions, c.errorNotices);
        if (c.box == nullptr) {
            EXPECT_THAT(boxes.Shown(), IsEmpty());
        } else {
            ASSERT_EQ(boxes.Shown().size(), 1u);
            EXPECT_THAT(boxes.Shown()[0], testing::StartsWith(c.box));
        }
        EXPECT_FALSE(application.Terminated()) << "Fechar API ends only once its rows are gone";
    }
}

// Without a notification area the agent runs unseen: it says so on standard error and in the log.
TEST_F(AgentTest, ANotificationAreaMissingIsToldOnStandardErrorAndInTheLog) {
    auto agent = MakeAgent(probeEndpoint.port());
    testing::internal::CaptureStderr();
    agent->ReportNoNotificationArea();
    const std::string said = testing::internal::GetCapturedStderr();

    EXPECT_NE(said.find(std::string(texts::kNoNotificationArea) + "\n"), std::string::npos) << said;
    EXPECT_EQ(ReadFileBytes(work.path() / "LOG" / "AppErro.txt"),
              "Erro -> " + ToLocaleCharset(texts::kNoNotificationArea) + "\r\n");
}

// A poll tick whose database refuses takes the poller's error path: the error notice and the log
// line, the timer back on at one second, and no box.
TEST_F(AgentTest, APollTickWithTheDatabaseDownTakesTheErrorPath) {
    auto agent = MakeAgent(probeEndpoint.port());
    parametros.CNPJ = "11222333000181";
    parametros.Computador = "CAIXA-01";
    timer.SetEnabled(true);
    journal.clear();

    agent->OnPollTimer();

    ASSERT_EQ(alertaErro.shown.size(), 1u);
    EXPECT_THAT(alertaErro.shown[0].text, HasSubstr("Can't connect"));
    EXPECT_EQ(ReadFileBytes(work.path() / "LOG" / "AppErro.txt"),
              "Erro -> " + alertaErro.shown[0].text + "\r\n");
    EXPECT_THAT(boxes.Shown(), IsEmpty());
    EXPECT_THAT(journal, ElementsAre("timer off", "timer on 1000",
                                     "alertaErro " + alertaErro.shown[0].caption));
}

// The poll cycle's waits let the windows answer, so a menu command may be chosen while a cycle
// runs: it runs once the main window runs the commands chosen during the cycle, never inside it,
// and once however often it was chosen.
TEST_F(AgentTest, AMenuCommandChosenDuringAPollCycleRunsAfterIt) {
    auto agent = MakeAgent(probeEndpoint.port());
    parametros.CNPJ = "11222333000181";
    parametros.Computador = "CAIXA-01";
    int showingsInTheCycle = -1;
    // The cycle's error notice comes while the cycle is still under way.
    alertaErro.onShow = [&] {
        if (showingsInTheCycle < 0) {
            agent->OnMenuCommand(TrayCommand::ChangeCnpj);
            agent->OnMenuCommand(TrayCommand::ChangeCnpj);
            showingsInTheCycle = prompt.showings;
        }
    };

    agent->OnPollTimer();
    EXPECT_EQ(prompt.showings, 0) << "the command ran inside the tick";
    agent->RunCommandsChosenDuringTheCycle();

    EXPECT_EQ(showingsInTheCycle, 0) << "the command ran inside the cycle";
    EXPECT_EQ(prompt.showings, 1);
    agent->RunCommandsChosenDuringTheCycle();
    EXPECT_EQ(prompt.showings, 1) << "a command ran twice";
    agent->OnMenuCommand(TrayCommand::ChangeCnpj);
    EXPECT_EQ(prompt.showings, 2) << "a command chosen outside a cycle waited";
}

} // namespace
