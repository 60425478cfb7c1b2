#pragma once

#include "agent/Agent.h"
#include "agent/RemoteEndpoints.h"
#include "common/ApplicationControl.h"
#include "common/CnpjPrompt.h"
#include "common/MessageBoxes.h"
#include "common/TParametros.h"
#include "common/TrayToolTip.h"
#include "platform/ComputerName.h"
#include "platform/SystemServices.h"
#include "shells/win32/NoticeColumn.h"
#include "shells/win32/NoticeHandles.h"
#include "shells/win32/NoticeManager.h"
#include "shells/win32/Win32MessageBoxes.h"
#include "shells/win32/Win32PollTimer.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <windows.h>

// The agent's main window under Win32. It is never shown: it owns the tray icon with its popup
// menu, the poll timer and the notices, and forwards their events to the agent; its creation
// starts the agent (FormCreate). Log-off ends the agent through WM_ENDSESSION; one that comes
// while a poll cycle prints (its waits answer WM_QUERYENDSESSION) is held off until the job in
// hand is finished and marked, and the agent then ends by itself, which lets the session end.
// The agent keeps the tray icon's tooltip up to date through it.
class Win32MainWindow : public TrayToolTip {
public:
    // The tray icon's messages, and the first menu item's command identifier (the others follow
    // in the menu's order).
    static constexpr UINT kTrayMessage = WM_APP + 1;
    // Runs the menu commands chosen during the poll cycle that has just ended.
    static constexpr UINT kCommandsAfterCycleMessage = WM_APP + 2;
    static constexpr UINT kFirstCommand = 100;

    Win32MainWindow(TParametros& parametros, CnpjPrompt& cnpjPrompt, MessageBoxes& boxes,
                    const ComputerName& computerName, ApplicationControl& application,
                    std::filesystem::path program, RemoteEndpoints endpoints = {});
    Win32MainWindow(const Win32MainWindow&) = delete;
    Win32MainWindow& operator=(const Win32MainWindow&) = delete;
    ~Win32MainWindow() override;

    // The notification area shows at most 127 characters: a longer text is cut, ending in "…".
    void SetToolTip(const std::string& text) override;
    // The tooltip as the tray icon is given it.
    const std::wstring& ToolTip() const { return m_toolTip; }

    HWND Handle() const { return m_window.get(); }
    Win32PollTimer& TimerEnviaMsg() { return m_timer; }
    Win32NoticeManager& Alerta() { return m_alerta; }
    Win32NoticeManager& AlertaErro() { return m_alertaErro; }
    TFalavix& Falavix11() { return m_agent->Falavix11(); }
    // Whether the tray icon is in the notification area.
    bool TrayIconShown() const { return m_trayIconShown; }
    // The popup menu as the tray icon shows it, made anew for each showing.
    static HMENU MakePopupMenu();

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam,
                                      LPARAM lParam) noexcept;
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    bool AddTrayIcon();
    void ShowPopupMenu();
    // A tick of the poll timer; the agent ends after it when the session's end waited for it.
    void OnPollTick();
    LRESULT OnQueryEndSession();
    void OnEndSession(bool ending);

    ApplicationControl& m_application;
    UniqueWindow m_window;
    // The agent's boxes belong to this hidden window, unless a dialog of its shows them.
    std::optional<BoxOwnerScope> m_boxOwner;
    UINT m_taskbarCreated;
    bool m_trayIconShown = false;
    std::wstring m_toolTip;
    Win32NoticeColumn m_noticeColumn;
    Win32NoticeManager m_alerta{NoticeStyle::Success(), m_noticeColumn};
    Win32NoticeManager m_alertaErro{NoticeStyle::Failure(), m_noticeColumn};
    Win32PollTimer m_timer{[this] { OnPollTick(); }};
    bool m_inPollTick = false;
    // The session's end waits for the poll cycle in progress.
    bool m_endingAfterCycle = false;
    SystemServices m_system;
    std::unique_ptr<Agent> m_agent;
};
