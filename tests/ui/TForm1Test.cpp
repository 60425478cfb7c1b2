#include "DeploymentValues.h"
#include "common/ErrorLog.h"
#include "common/MessageTexts.h"
#include "integration/printing/LoopbackListener.h"
#include "shells/qt/MainWindow.h"
#include "support/FileContent.h"
#include "support/Patience.h"
#include "support/RecordingMessageBoxes.h"
#include "support/StartupFakes.h"
#include "support/TemporaryDirectory.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <gtest/gtest.h>

namespace {

// The database and the probe endpoint are loopback ports of the test's own: the probe finds the
// internet or not, and the database always refuses the connection.
class TForm1Test : public testing::Test {
protected:
    RemoteEndpoints Endpoints(bool online) const {
        RemoteEndpoints endpoints;
        endpoints.probe =
            ConnectivityProbe("127.0.0.1", online ? listening.port() : refusing.port());
        endpoints.database.host = "127.0.0.1";
        endpoints.database.port = refusing.port();
        return endpoints;
    }
    std::unique_ptr<TForm1> Create(bool online = false) {
        return std::make_unique<TForm1>(parametros, prompt, boxes, computerName, application,
                                        Endpoints(online));
    }
    QAction& Item(TForm1& form, const char* name) {
        QAction* item = form.PopupMenu1().findChild<QAction*>(name);
        EXPECT_NE(item, nullptr) << name;
        return *item;
    }
    void WriteSettings(const std::string& content) {
        std::ofstream(folder.path() / "App.ini", std::ios::binary) << content;
    }

    TemporaryDirectory folder;
    ScopedCurrentDirectory cwd{folder.path()};
    TParametros parametros;
    ScriptedCnpjPrompt prompt;
    RecordingMessageBoxes boxes;
    FixedComputerName computerName;
    RecordingApplication application;
    LoopbackListener listening;
    LoopbackListener refusing{false};
};

TEST_F(TForm1Test, CreatesTrayIconWithTitleAndMenuAndADisabledTimer) {
    WriteSettings("[PARAMETROS]\r\nCNPJ=12345678000190\r\n");
    const auto form = Create();

    EXPECT_EQ(form->TrayIcon1().toolTip(), QString("Servidor de impressão remota"));
    // What the agent says goes to the icon as it is.
    form->SetToolTip("Servidor de impressão remota\nÚltima impressão: 13/12/2026 22:10");
    EXPECT_EQ(form->TrayIcon1().toolTip(),
              QString("Servidor de impressão remota\nÚltima impressão: 13/12/2026 22:10"));
    EXPECT_EQ(form->TrayIcon1().contextMenu(), &form->PopupMenu1());
    EXPECT_FALSE(form->TrayIcon1().icon().isNull());
    EXPECT_FALSE(form->TimerEnviaMsg().isActive());
    EXPECT_EQ(form->TimerEnviaMsg().interval(), 1000);
    EXPECT_EQ(form->Alerta().DisplayTime(), 2000);
    EXPECT_EQ(form->AlertaErro().DisplayTime(), 4000);
    EXPECT_TRUE(form->Alerta().Shown().empty());
    EXPECT_EQ(form->Falavix11().UserID(), 0);
    EXPECT_EQ(form->Falavix11().QueueID(), 0);
    EXPECT_EQ(form->Falavix11().Token(), "");
    EXPECT_EQ(form->Falavix11().Url(), std::string(deployment::kGatewayUrl) + "/api/messages/send");

    struct Item {
        const char* name;
        const char* caption; // empty for a separator
    };
    const Item expected[] = {
        {"C1", "Criar atalho para iniciar automáticamente"},
        {"A1", "Alterar CNPJ"},
        {"N1", ""},
        {"l1", "Limpar fila de impressão"},
        {"L2", "Resetar lista de impressoras"},
        {"N2", ""},
        {"S1", "Fechar API"},
    };
    const QList<QAction*> actions = form->PopupMenu1().actions();
    ASSERT_EQ(actions.size(), static_cast<qsizetype>(std::size(expected)));
    for (qsizetype i = 0; i < actions.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(actions[i]->objectName(), QString(expected[i].name));
        EXPECT_EQ(actions[i]->isSeparator(), std::string(expected[i].caption).empty());
        EXPECT_EQ(actions[i]->text(), QString::fromUtf8(expected[i].caption));
    }
}

// Qt's offscreen platform has no notification area, as a desktop without a tray host has none:
// the agent says so on standard error and in the error log, and goes on.
TEST_F(TForm1Test, WithoutANotificationAreaItSaysSoAndGoesOn) {
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
    WriteSettings("[PARAMETROS]\r\nCNPJ=12345678000190\r\n");
    std::filesystem::create_directory(folder.path() / "LOG");

    testing::internal::CaptureStderr();
    const auto form = Create(true);
    const std::string said = testing::internal::GetCapturedStderr();

    EXPECT_NE(said.find(std::string(texts::kNoNotificationArea) + "\n"), std::string::npos) << said;
    EXPECT_FALSE(application.Terminated());
    EXPECT_TRUE(form->TrayIcon1().isVisible());
}

TEST_F(TForm1Test, WithoutInternetStartUpShowsItsMessageAndEnds) {
    WriteSettings("[PARAMETROS]\r\nCNPJ=12345678000190\r\n");
    const auto form = Create(false);

    EXPECT_EQ(boxes.Shown(), (std::vector<std::string>{"Sem acesso a internet no momento, "
                                                       "verifique...\r\n\r\nO servidor de "
                                                       "impressão será finalizado!"}));
    EXPECT_TRUE(application.Terminated());
    EXPECT_FALSE(form->TimerEnviaMsg().isActive());
}

// A database that refuses the connection at start (not started yet): one error notice and no box
// to wait for a click; the timer runs, and its ticks complete the registration before they poll.
TEST_F(TForm1Test, RefusedDatabaseAtStartIsToldOnceAndTheTimerKeepsTrying) {
    WriteSettings("[PARAMETROS]\r\nCNPJ=12345678000190\r\nAPAGAR=S\r\nADOBE=N\r\nSUMATRA=N\r\n");
    std::filesystem::create_directory(folder.path() / "LOG");
    const auto form = Create(true);

    EXPECT_EQ(prompt.showings, 0);
    EXPECT_EQ(parametros.CNPJ, "12345678000190");
    EXPECT_EQ(parametros.Computador, "CAIXA-01");
    EXPECT_EQ(parametros.Apagar, "S");
    EXPECT_TRUE(boxes.Shown().empty()) << boxes.Shown()[0];
    EXPECT_FALSE(application.Terminated());
    EXPECT_TRUE(form->TimerEnviaMsg().isActive());
    EXPECT_EQ(form->TimerEnviaMsg().interval(), 1000);
    ASSERT_EQ(form->AlertaErro().Shown().size(), 1U);
    EXPECT_EQ(form->AlertaErro().Shown()[0]->Caption->text(),
              QString::fromUtf8(texts::kRegistrationPendingCaption));
}

TEST_F(TForm1Test, StartUpErrorGoesToTheDefaultErrorReportAndTheAgentStaysWithoutPolling) {
    // A folder in the settings file's place: the first-run write fails.
    std::filesystem::create_directory(folder.path() / "App.ini");
    prompt.typed = "12.345.678/0001-90";

    const auto form = Create();

    const std::string path = (folder.path() / "App.ini").string();
    EXPECT_EQ(boxes.Shown(),
              (std::vector<std::string>{"CNPJ não configurado. Informe o CNPJ para continuar!",
                                        "error: Unable to write to " + path + "."}));
    EXPECT_FALSE(application.Terminated());
    EXPECT_FALSE(form->TimerEnviaMsg().isActive());
}

TEST_F(TForm1Test, FatalStartUpConditionRequestsTheEnd) {
    prompt.typed = "12.345.678/90  -  ";
    const auto form = Create();
    EXPECT_TRUE(application.Terminated());
    EXPECT_EQ(boxes.Shown().back(),
              "CNPJ não configurado. O servidor de impressão será finalizado!");
}

TEST_F(TForm1Test, FecharApiWithTheDatabaseDownShowsTheErrorAndTheAgentStays) {
    WriteSettings("[PARAMETROS]\r\nCNPJ=12345678000190\r\n");
    const auto form = Create(true);
    boxes.Clear();

    Item(*form, "S1").trigger();

    ASSERT_EQ(boxes.Shown().size(), 1U);
    EXPECT_EQ(boxes.Shown()[0].rfind("error: ", 0), 0U) << boxes.Shown()[0];
    EXPECT_FALSE(application.Terminated());
}

// "Alterar CNPJ" with the database down: the change has happened (the file and the running agent
// use the new CNPJ), so the operator is told it did; the failed registration that follows is
// reported on its own, by the default error report.
TEST_F(TForm1Test, AlterarCnpjConfirmsTheChangeThenReportsAFailedRegistration) {
    WriteSettings("[PARAMETROS]\r\nCNPJ=12345678000190\r\n");
    const auto form = Create(true);
    boxes.Clear();
    prompt.typed = "11.222.333/0001-81";

    Item(*form, "A1").trigger();

    ASSERT_EQ(boxes.Shown().size(), 2U);
    EXPECT_EQ(boxes.Shown()[0], "CNPJ alterado com sucesso!");
    EXPECT_EQ(boxes.Shown()[1].rfind("error: ", 0), 0U) << boxes.Shown()[1];
    EXPECT_EQ(parametros.CNPJ, "11222333000181");
    EXPECT_EQ(ReadFileBytes(folder.path() / "App.ini"), "[PARAMETROS]\r\nCNPJ=11222333000181\r\n");
}

TEST_F(TForm1Test, ScramblePairWorksOnUtf16Text) {
    WriteSettings("[PARAMETROS]\r\nCNPJ=12345678000190\r\n");
    const auto form = Create();
    EXPECT_EQ(form->fncEncript("bcd"), QString("cda"));
    EXPECT_EQ(form->fncDecript("cdab"), QString("abcd"));
    const QString withPair = QString::fromUtf8("a😀ção") + QChar(0xFFFF) + QChar(0);
    EXPECT_EQ(form->fncDecript(form->fncEncript(withPair)), withPair);
}

} // namespace
