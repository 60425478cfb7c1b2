// The Win32 main window: its popup menu, the menu commands and timer ticks it forwards to the
// agent, and the session's end. The database refuses every connection, so each command's error
// path shows.
#include "common/MessageTexts.h"
#include "os/windows/Wide.h"
#include "shells/win32/MainWindow.h"
#include "support/FileContent.h"
#include "support/LoopbackPort.h"
#include "support/RecordingMessageBoxes.h"
#include "support/StartupFakes.h"
#include "support/TemporaryDirectory.h"

#include <gmock/gmock.h>
#include <shellapi.h>
#include <string>
#include <vector>

namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

// Each item's text as the menu holds it; "-" for a separator.
std::vector<std::string> MenuTexts(HMENU menu) {
    std::vector<std::string> texts;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        wchar_t text[128] = {};
        MENUITEMINFOW item{};
        item.cbSize = sizeof item;
        item.fMask = MIIM_FTYPE | MIIM_STRING;
        item.dwTypeData = text;
        item.cch = static_cast<UINT>(std::size(text));
        GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &item);
        texts.push_back((item.fType & MFT_SEPARATOR) != 0 ? "-" : Utf8FromWide(text));
    }
    return texts;
}

class Win32MainWindowTest : public testing::Test {
protected:
    Win32MainWindowTest() {
        std::filesystem::create_directory(work.path() / "LOG");
        WriteFileBytes(work.path() / "App.ini", "[PARAMETROS]\r\nCNPJ=11222333000181\r\n");
    }

    std::unique_ptr<Win32MainWindow> MakeWindow() {
        RemoteEndpoints endpoints;
        endpoints.database.host = "127.0.0.1";
        endpoints.database.port = refusingDatabase.port();
        endpoints.database.connectTimeout = std::chrono::seconds(1);
        endpoints.probe = ConnectivityProbe("127.0.0.1", probeEndpoint.port());
        return std::make_unique<Win32MainWindow>(parametros, prompt, boxes, computerName,
                                                 application, work.path() / "servidor.exe",
                                                 std::move(endpoints));
    }

    static LRESULT Command(const Win32MainWindow& window, int index) {
        return SendMessageW(window.Handle(), WM_COMMAND,
                            Win32MainWindow::kFirstCommand + static_cast<UINT>(index), 0);
    }

    TemporaryDirectory work;
    ScopedCurrentDirectory cwd{work.path()};
    LoopbackPort refusingDatabase{false};
    LoopbackPort probeEndpoint{true};
    TParametros parametros;
    FixedComputerName computerName;
    RecordingMessageBoxes boxes;
    ScriptedCnpjPrompt prompt;
    RecordingApplication application;
};

TEST_F(Win32MainWindowTest, ThePopupMenuHoldsTheFiveCommandsAndTwoSeparatorsInOrder) {
    HMENU menu = Win32MainWindow::MakePopupMenu();
    EXPECT_THAT(MenuTexts(menu), ElementsAre("Criar atalho para iniciar automáticamente",
                                             "Alterar CNPJ", "-", "Limpar fila de impressão",
                                             "Resetar lista de impressoras", "-", "Fechar API"));
    DestroyMenu(menu);
}

// Creating the window starts the agent: the settings are read and, online, the printers'
// registration fails on the refusing database (not started yet): one error notice, no box, and
// the timer runs to try again. Each menu command then reaches its own handler.
TEST_F(Win32MainWindowTest, MenuCommandsReachTheAgent) {
    auto window = MakeWindow();
    EXPECT_EQ(parametros.CNPJ, "11222333000181");
    EXPECT_THAT(boxes.Shown(), IsEmpty());
    ASSERT_EQ(window->AlertaErro().Shown().size(), 1u);
    EXPECT_EQ(window->TimerEnviaMsg().Interval(), 1000);
    EXPECT_TRUE(window->TimerEnviaMsg().Enabled());

    Command(*window, 2); // a separator: nothing
    EXPECT_THAT(boxes.Shown(), IsEmpty());
    EXPECT_EQ(prompt.showings, 0);

    Command(*window, 1); // "Alterar CNPJ"
    EXPECT_EQ(prompt.showings, 1);

    Command(*window, 3); // "Limpar fila de impressão": its own error path, a notice
    ASSERT_EQ(window->AlertaErro().Shown().size(), 2u);
    EXPECT_THAT(boxes.Shown(), IsEmpty());

    Command(*window, 6); // "Fechar API": the default error report, and the agent stays
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_THAT(boxes.Shown()[0], HasSubstr("Can't connect"));
    EXPECT_FALSE(application.Terminated());
}

// Only the session's end closes the agent: log-off is allowed, and once it is certain the agent
// is asked to end; a close request alone does nothing.
TEST_F(Win32MainWindowTest, OnlyTheSessionsEndEndsTheAgent) {
    auto window = MakeWindow();
    EXPECT_EQ(SendMessageW(window->Handle(), WM_QUERYENDSESSION, 0, 0), TRUE);
    SendMessageW(window->Handle(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(window->Handle()));
    SendMessageW(window->Handle(), WM_ENDSESSION, FALSE, 0); // log-off cancelled
    EXPECT_FALSE(application.Terminated());
    SendMessageW(window->Handle(), WM_ENDSESSION, TRUE, 0);
    EXPECT_TRUE(application.Terminated());
}

// The icon is in the notification area with the title as its tooltip, and when Explorer restarts
// (its icons gone, "TaskbarCreated" broadcast) the window adds it again.
TEST_F(Win32MainWindowTest, TheTrayIconComesBackWhenExplorerRestarts) {
    auto window = MakeWindow();
    ASSERT_TRUE(window->TrayIconShown()) << "no notification area under this display";
    NOTIFYICONDATAW icon{};
    icon.cbSize = sizeof icon;
    icon.hWnd = window->Handle();
    icon.uID = 1;
    const auto iconExists = [&icon] {
        NOTIFYICONDATAW probe = icon;
        probe.uFlags = NIF_TIP;
        const std::wstring tip = WideFromUtf8(texts::kApplicationTitle);
        tip.copy(probe.szTip, std::size(probe.szTip) - 1);
        return Shell_NotifyIconW(NIM_MODIFY, &probe) != FALSE;
    };
    ASSERT_TRUE(iconExists());

    ASSERT_TRUE(Shell_NotifyIconW(NIM_DELETE, &icon)); // as a restarting Explorer loses it
    ASSERT_FALSE(iconExists());
    SendMessageW(window->Handle(), RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);

    EXPECT_TRUE(iconExists());
}

// The tooltip the agent gives is the icon's, also once Explorer restarts; the notification area
// holds 127 characters, so a longer one is cut and ends in an ellipsis.
TEST_F(Win32MainWindowTest, TheTooltipIsTheAgentsCutToWhatTheIconHolds) {
    auto window = MakeWindow();
    EXPECT_EQ(window->ToolTip(), WideFromUtf8(texts::kApplicationTitle));
    const std::string shortText =
        std::string(texts::kApplicationTitle) + "\nÚltima impressão: 13/12/2026 22:10";
    window->SetToolTip(shortText);
    EXPECT_EQ(window->ToolTip(), WideFromUtf8(shortText));

    std::string longText = std::string(texts::kApplicationTitle) + "\nImpressoras com problema: ";
    for (int i = 0; i < 20; ++i) {
        longText += "Impressão_" + std::to_string(i) + ", ";
    }
    window->SetToolTip(longText);
    const std::wstring cut = window->ToolTip();
    ASSERT_EQ(cut.size(), 127u);
    EXPECT_EQ(cut.back(), L'\u2026');
    EXPECT_EQ(cut.substr(0, 126), WideFromUtf8(longText).substr(0, 126));

    SendMessageW(window->Handle(), RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
    EXPECT_EQ(window->ToolTip(), cut);
}

} // namespace
