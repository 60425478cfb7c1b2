#pragma once

#include "agent/OnlineStartup.h"
#include "agent/RemoteEndpoints.h"
#include "agent/TrayCommands.h"
#include "agent/TrayMenu.h"
#include "common/ApplicationControl.h"
#include "common/CnpjPrompt.h"
#include "common/MessageBoxes.h"
#include "common/MessageTexts.h"
#include "common/Notices.h"
#include "common/PollTimer.h"
#include "common/TParametros.h"
#include "common/TrayToolTip.h"
#include "messaging/TFalavix.h"
#include "os/GuidGenerator.h"
#include "platform/ComputerName.h"
#include "platform/SystemServices.h"
#include "printing/PrintJobPoller.h"
#include "printing/PrinterRegistry.h"
#include "printing/RemotePrintStore.h"

#include <filesystem>
#include <vector>

// What the main window of a user interface (Qt or Win32) gives the agent: its boxes, dialog,
// application object, poll timer, the two notice managers and the tray icon's tooltip.
struct OperatorSide {
    MessageBoxes& boxes;
    CnpjPrompt& cnpjPrompt;
    ApplicationControl& application;
    PollTimer& pollTimer;
    Notices& alerta;
    Notices& alertaErro;
    TrayToolTip& toolTip;
};

// The operating system's services the agent works with: the platform's own (SystemServices), or
// stand-ins in tests.
struct AgentServices {
    PrintServices print;
    GuidGenerator& guids;
};

// The platform's own services, as the agent takes them, with the poll cycle's waits made through
// waits: the user interface's own, which keeps its windows answering meanwhile.
AgentServices ServicesOf(SystemServices& system, Sleeper& waits);

// The objects a running agent is made of, composed in one place that no toolkit owns: the store,
// the printer registry, the poll cycle, the tray commands and the messaging client, over the
// operating system's services. The main window adds its widgets and forwards its events here;
// every event handler ends an error it raises in the default error report.
class Agent {
public:
    // programToStart: what "Criar atalho" makes log-in start.
    Agent(TParametros& parametros, const ComputerName& computerName, OperatorSide side,
          AgentServices services, RemoteEndpoints endpoints, std::filesystem::path programToStart);
    Agent(const Agent&) = delete;
    Agent& operator=(const Agent&) = delete;

    // The main window's creation: the settings and the computer's identity, then the online
    // start-up (printers published, polling begun).
    void Start() noexcept;
    // A tick of the poll timer: the printer registration first while start-up could not make it,
    // then a poll cycle; then the tooltip says what the cycle changed.
    void OnPollTimer() noexcept;
    // A click on one of the tray menu's commands. The cycle's waits let the windows answer, so a
    // command may be chosen during a poll cycle: it then waits, as a cycle that is under way is
    // never interrupted, until the main window runs the commands chosen during the cycle.
    void OnMenuCommand(TrayCommand command) noexcept;
    // Runs the commands chosen during the last cycle, in the order chosen, each once. The main
    // window calls it from its message loop once the tick is over (not from inside the tick, so
    // that the timer keeps ticking under a command's boxes and dialog, as under any command's).
    void RunCommandsChosenDuringTheCycle() noexcept;
    // The desktop has no notification area: the agent runs unseen, so the fact goes to standard
    // error and the log.
    void ReportNoNotificationArea() noexcept;

    TFalavix& Falavix11() { return m_falavix11; }

private:
    void RunCommand(TrayCommand command) noexcept;
    void RefreshToolTip();

    TParametros& m_parametros;
    const ComputerName& m_computerName;
    OperatorSide m_side;
    RemoteEndpoints m_endpoints;
    RemotePrintStore m_store;
    PrinterRegistry m_registry;
    PrintJobPoller m_poller;
    OnlineStartup m_online;
    TrayCommands m_commands;
    // The messaging gateway client: user and queue 0, no token; no flow of the agent uses it.
    TFalavix m_falavix11;
    bool m_inPollTick = false;
    // What the tooltip says; the shells show the title from the start.
    std::string m_toolTip = texts::kApplicationTitle;
    // Commands chosen during a poll cycle, in the order chosen, each once.
    std::vector<TrayCommand> m_commandsAfterCycle;
};
