/*
 * Wires the agent's Qt tray object: it builds the poll timer, poller, popup menu, tray commands
 * and tray icon, then runs start-up through StartupSequence and OnlineStartup. Every timer tick
 * and every menu click runs inside RunReportingErrors, so an exception ends in the error report
 * and the event loop goes on. m_store reads m_endpoints.database and m_registry takes m_store, so
 * their initialisation relies on that declaration order.
 */
#include "app/TForm1.h"

#include "DeploymentValues.h"
#include "app/AppIcon.h"
#include "app/AutostartEntry.h"
#include "app/OnlineStartup.h"
#include "app/StartupSequence.h"
#include "common/ErrorLog.h"
#include "common/ErrorReport.h"
#include "common/MessageTexts.h"
#include "common/TextScramble.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>
#include <cstdio>

namespace {
constexpr int kPollIntervalMs = 1000;
}

TForm1::TForm1(TParametros& parametros, CnpjPrompt& cnpjPrompt, MessageBoxes& boxes,
               const ComputerName& computerName, ApplicationControl& application,
               RemoteEndpoints endpoints, QObject* parent)
    : QObject(parent), m_parametros(parametros), m_cnpjPrompt(cnpjPrompt), m_boxes(boxes),
      m_computerName(computerName), m_application(application), m_endpoints(std::move(endpoints)),
      m_store(m_endpoints.database), m_registry(m_store, m_parametros, m_printSystem, m_guids) {
    // CreateComponents must come first, because FormCreate dereferences m_pollTimer, which only
    // exists once it has run.
    CreateComponents();
    // An error that leaves the start-up handler ends in the default error report; the window
    // is created all the same and the agent stays in the tray.
    RunReportingErrors(m_boxes, [this] { FormCreate(); });
}

// Defined here, where the types held by the unique_ptr members are complete.
TForm1::~TForm1() = default;

void TForm1::CreateComponents() {
    // Parented to this form, so Qt deletes the timer with the form; QtPollTimer only refers to it.
    m_timerEnviaMsg = new QTimer(this);
    m_timerEnviaMsg->setObjectName("TimerEnviaMsg");
    m_timerEnviaMsg->setInterval(kPollIntervalMs);
    // The poller, the tray commands and start-up all share this one wrapper, so enabling or
    // re-timing it in one place affects the polling of all.
    m_pollTimer = std::make_unique<QtPollTimer>(*m_timerEnviaMsg);
    // No SumatraPDF.exe runs here: a working folder without one prints through CUPS, unscaled.
    const bool sumatraCounterpart = true;
    m_poller = std::make_unique<PrintJobPoller>(
        m_parametros, *m_pollTimer, m_endpoints.probe, m_store,
        PrintServices{m_printSystem, m_launcher, m_windowCloser, m_processTable, m_sleeper, m_clock,
                      sumatraCounterpart},
        m_alerta, m_alertaErro);
    // Each timeout is wrapped separately, so a failing poll is reported and later ticks still
    // fire.
    connect(m_timerEnviaMsg, &QTimer::timeout, this,
            [this] { RunReportingErrors(m_boxes, [this] { TimerEnviaMsgTimer(); }); });

    m_popupMenu1 = std::make_unique<QMenu>();
    m_popupMenu1->setObjectName("PopupMenu1");
    // The object name set here is what connectItem later finds the action by, so the names passed
    // below must match those in the connectItem calls.
    const auto addItem = [this](const char* name, const char* caption) {
        QAction* action = m_popupMenu1->addAction(QString::fromUtf8(caption));
        action->setObjectName(name);
        return action;
    };
    addItem("C1", "Criar atalho para iniciar automáticamente");
    addItem("A1", "Alterar CNPJ");
    m_popupMenu1->addSeparator()->setObjectName("N1");
    addItem("l1", "Limpar fila de impressão");
    addItem("L2", "Resetar lista de impressoras");
    m_popupMenu1->addSeparator()->setObjectName("N2");
    addItem("S1", "Fechar API");

    // The menu actions exist before this point, but clicks reach m_commands only when triggered;
    // it just has to exist before the event loop delivers a click.
    m_commands = std::make_unique<TrayCommands>(
        m_parametros, m_boxes, m_cnpjPrompt, m_application, *m_pollTimer, m_alertaErro, m_store,
        m_registry,
        autostart::ProgramToStart(QCoreApplication::applicationFilePath().toStdString()).string());
    // Each lookup relies on the action of that name added above; the member pointer is called on
    // m_commands at click time.
    connectItem("C1", &TrayCommands::C1Click);
    connectItem("A1", &TrayCommands::A1Click);
    connectItem("l1", &TrayCommands::l1Click);
    connectItem("L2", &TrayCommands::L2Click);
    connectItem("S1", &TrayCommands::S1Click);

    // The menu is held by m_popupMenu1 and has no Qt parent; the icon only uses it, so the menu
    // must outlive the icon.
    m_trayIcon1 = new QSystemTrayIcon(AppIcon(), this);
    m_trayIcon1->setObjectName("TrayIcon1");
    m_trayIcon1->setToolTip(QString::fromUtf8(texts::kApplicationTitle));
    m_trayIcon1->setContextMenu(m_popupMenu1.get());
    m_trayIcon1->show();
    // Without a notification area the agent runs unseen (and "Fechar API" out of reach): say so
    // where an administrator looks. It keeps polling and printing, and Qt shows the icon as soon
    // as a notification area appears.
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        // Reported once at creation; nothing here checks again later.
        ReportNoNotificationArea();
    }

    m_falavix11.SetUrl(std::string(deployment::kGatewayUrl) + "/api/messages/send");
}

// The message goes to standard error first; if writing the error log then fails with
// ErrorLogError, it is dropped. Other exceptions pass on.
void TForm1::ReportNoNotificationArea() {
    std::fprintf(stderr, "%s\n", texts::kNoNotificationArea);
    try {
        RegistrarErro(texts::kNoNotificationArea);
    } catch (const ErrorLogError&) {
        // Standard error has it already.
    }
}

void TForm1::FormCreate() {
    StartupSequence startup(m_parametros, m_boxes, m_cnpjPrompt, m_computerName, m_application);
    // Terminated is checked as well, since the nested loops of the boxes and dialog may have
    // received a termination request.
    if (!startup.LoadSettingsAndIdentity() || m_application.Terminated()) {
        return;
    }
    OnlineStartup(m_endpoints.probe, m_registry, *m_pollTimer, m_boxes, m_application).Run();
}

void TForm1::connectItem(const char* name, void (TrayCommands::*command)()) {
    // findChild searches the menu's children by object name.
    QAction* item = m_popupMenu1->findChild<QAction*>(name);
    connect(item, &QAction::triggered, this, [this, command] {
        RunReportingErrors(m_boxes, [this, command] { (m_commands.get()->*command)(); });
    });
}

void TForm1::TimerEnviaMsgTimer() {
    m_poller->TimerEnviaMsgTimer();
}

QString TForm1::fncEncript(const QString& Encript) {
    // The text goes through UTF-16 for ScrambleText and back.
    const QString output = QString::fromStdU16String(ScrambleText(Encript.toStdU16String()));
    // Both this and fncDecript clear FEncriptar and FDecriptar before returning.
    FEncriptar.clear();
    FDecriptar.clear();
    return output;
}

QString TForm1::fncDecript(const QString& Decript) {
    const QString output = QString::fromStdU16String(UnscrambleText(Decript.toStdU16String()));
    FEncriptar.clear();
    FDecriptar.clear();
    return output;
}
