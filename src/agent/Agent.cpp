/*
 * Builds the running agent from the operator side, the platform services and the endpoints, and
 * forwards the main window's events to the parts it owns. Start loads the settings and identity,
 * then runs the online start-up. Each poll tick first completes a pending registration, then runs
 * a poll cycle and refreshes the tooltip. Menu commands chosen during a tick are queued once each,
 * and run later by RunCommandsChosenDuringTheCycle. Every handler runs its work through
 * RunReportingErrors.
 */
#include "agent/Agent.h"

#include "DeploymentValues.h"
#include "agent/OnlineStartup.h"
#include "agent/StartupSequence.h"
#include "agent/TrayStatus.h"
#include "common/ErrorLog.h"
#include "common/ErrorReport.h"
#include "common/MessageTexts.h"
#include "common/StopRequest.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace {
constexpr int kPollIntervalMs = 1000;
}

// Takes each print service from system except the sleeper, which is waits.
AgentServices ServicesOf(SystemServices& system, Sleeper& waits) {
    return {PrintServices{system.Printers(), system.Launcher(), system.Windows(),
                          system.Processes(), waits, system.Time(), system.SumatraCounterpart(),
                          system.JobWatch()},
            system.Guids()};
}

// Members are built in their declaration order: m_endpoints before m_store, and m_store before
// m_registry, m_poller and m_commands. Each initializer reads only members declared before it, so
// reordering the declarations in the header would hand out unbuilt objects.
Agent::Agent(TParametros& parametros, const ComputerName& computerName, OperatorSide side,
             AgentServices services, RemoteEndpoints endpoints,
             std::filesystem::path programToStart)
    : m_parametros(parametros), m_computerName(computerName), m_side(side),
      m_endpoints(std::move(endpoints)), m_store(m_endpoints.database),
      m_registry(m_store, m_parametros, services.print.printSystem, services.guids),
      m_poller(m_parametros, m_side.pollTimer, m_endpoints.probe, m_store, services.print,
               m_side.alerta, m_side.alertaErro, TheStopRequest()),
      m_online(m_endpoints.probe, m_registry, m_side.pollTimer, m_side.boxes, m_side.application,
               m_side.alertaErro),
      m_commands(m_parametros, m_side.boxes, m_side.cnpjPrompt, m_side.application,
                 m_side.pollTimer, m_side.alertaErro, m_store, m_registry,
                 std::move(programToStart)) {
    // Sets the poll timer to one tick per 1000 ms.
    m_side.pollTimer.SetInterval(kPollIntervalMs);
    m_falavix11.SetUrl(std::string(deployment::kGatewayUrl) + "/api/messages/send");
}

void Agent::Start() noexcept {
    // An error that leaves the start-up handler ends in the default error report; the window is
    // created all the same and the agent stays in the tray.
    RunReportingErrors(m_side.boxes, [this] {
        StartupSequence startup(m_parametros, m_side.boxes, m_side.cnpjPrompt, m_computerName,
                                m_side.application);
        // If the settings or identity cannot be loaded, or the application has been ended
        // meanwhile, the online start-up is skipped.
        if (!startup.LoadSettingsAndIdentity() || m_side.application.Terminated()) {
            return;
        }
        m_online.Run();
    });
}

void Agent::OnPollTimer() noexcept {
    // The function is noexcept, so the flag is always reset at its end whenever it returns.
    m_inPollTick = true;
    RunReportingErrors(m_side.boxes, [this] {
        // While a registration is pending and cannot be completed, the tick does no poll cycle and
        // no tooltip refresh; the next tick tries again.
        if (m_online.RegistrationPending() && !m_online.CompleteRegistration()) {
            return;
        }
        m_poller.TimerEnviaMsgTimer();
        RefreshToolTip();
    });
    m_inPollTick = false;
}

void Agent::RefreshToolTip() {
    // Without a follow-up, no printers are listed as needing attention.
    const JobFollowUp* followUp = m_poller.FollowUp();
    const std::string text =
        TrayToolTipText(LocalTimeOf(m_poller.LastPrinted()),
                        followUp != nullptr ? followUp->Follower().PrintersNeedingAttention()
                                            : std::set<std::string>{});
    // The tooltip is set only when its text changes. Initially that text is the application title.
    if (text != m_toolTip) {
        m_side.toolTip.SetToolTip(text);
        m_toolTip = text;
    }
}

void Agent::RunCommandsChosenDuringTheCycle() noexcept {
    // A command may itself wait in a box, under which the next tick runs a cycle: the list is
    // taken first.
    const std::vector<TrayCommand> chosen = std::exchange(m_commandsAfterCycle, {});
    for (const TrayCommand command : chosen) {
        RunCommand(command);
    }
}

void Agent::OnMenuCommand(TrayCommand command) noexcept {
    // A command chosen twice during one tick is queued once.
    if (m_inPollTick) {
        if (std::find(m_commandsAfterCycle.begin(), m_commandsAfterCycle.end(), command) ==
            m_commandsAfterCycle.end()) {
            m_commandsAfterCycle.push_back(command);
        }
        return;
    }
    RunCommand(command);
}

void Agent::RunCommand(TrayCommand command) noexcept {
    RunReportingErrors(m_side.boxes, [this, command] {
        // No default: a value not listed here does nothing.
        switch (command) {
        case TrayCommand::CreateStartupShortcut:
            m_commands.C1Click();
            break;
        case TrayCommand::ChangeCnpj:
            m_commands.A1Click();
            break;
        case TrayCommand::ClearPrintQueue:
            m_commands.l1Click();
            break;
        case TrayCommand::ResetPrinterList:
            m_commands.L2Click();
            break;
        case TrayCommand::CloseAgent:
            m_commands.S1Click();
            break;
        }
    });
}

void Agent::ReportNoNotificationArea() noexcept {
    std::fprintf(stderr, "%s\n", texts::kNoNotificationArea);
    // A failure to write the log is swallowed, because the message is already on standard error.
    try {
        RegistrarErro(texts::kNoNotificationArea);
    } catch (const std::exception&) {
        // Standard error has it already.
    }
}
