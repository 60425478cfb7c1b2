/*
 * Builds the agent's hidden tray front end: the constructor creates the poll timer and wraps it
 * for the agent, then hands the agent the operator-facing services, with this object as its
 * tooltip target. CreateComponents connects the timer, the tray menu and the icon to the agent,
 * and only after that is the agent started. The scramble pair stands apart from this flow.
 */
#include "shells/qt/MainWindow.h"

#include "common/MessageTexts.h"
#include "common/TextScramble.h"
#include "platform/linux/AutostartEntry.h"
#include "shells/qt/AppIcon.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>

TForm1::TForm1(TParametros& parametros, CnpjPrompt& cnpjPrompt, MessageBoxes& boxes,
               const ComputerName& computerName, ApplicationControl& application,
               RemoteEndpoints endpoints, QObject* parent)
    : QObject(parent) {
    // The QTimer is a child of this object, so Qt deletes it; QtPollTimer only refers to it and so
    // must be made after it.
    m_timerEnviaMsg = new QTimer(this);
    m_timerEnviaMsg->setObjectName("TimerEnviaMsg");
    m_pollTimer = std::make_unique<QtPollTimer>(*m_timerEnviaMsg);
    m_agent = std::make_unique<Agent>(
        parametros, computerName,
        OperatorSide{boxes, cnpjPrompt, application, *m_pollTimer, m_alerta, m_alertaErro, *this},
        ServicesOf(m_system, m_waits), std::move(endpoints),
        autostart::ProgramToStart(QCoreApplication::applicationFilePath().toStdString()));
    // The components come after the agent exists, since their handlers call into it, and before
    // Start, so the tray icon and its menu exist once the agent runs.
    CreateComponents();
    m_agent->Start();
}

TForm1::~TForm1() = default;

void TForm1::CreateComponents() {
    connect(m_timerEnviaMsg, &QTimer::timeout, this, [this] {
        m_agent->OnPollTimer();
        // From the loop, once the tick is over: Qt fires no timer again inside its own tick.
        QMetaObject::invokeMethod(
            this, [this] { m_agent->RunCommandsChosenDuringTheCycle(); }, Qt::QueuedConnection);
    });

    m_popupMenu1 = std::make_unique<QMenu>();
    m_popupMenu1->setObjectName("PopupMenu1");
    // An entry without a caption becomes a separator. Every other entry must carry a command,
    // which is copied into the handler when it is connected.
    for (const TrayMenuEntry& entry : kTrayMenu) {
        if (entry.caption == nullptr) {
            m_popupMenu1->addSeparator()->setObjectName(entry.name);
            continue;
        }
        QAction* item = m_popupMenu1->addAction(QString::fromUtf8(entry.caption));
        item->setObjectName(entry.name);
        connect(item, &QAction::triggered, this,
                [this, command = *entry.command] { m_agent->OnMenuCommand(command); });
    }

    m_trayIcon1 = new QSystemTrayIcon(AppIcon(), this);
    m_trayIcon1->setObjectName("TrayIcon1");
    m_trayIcon1->setToolTip(QString::fromUtf8(texts::kApplicationTitle));
    m_trayIcon1->setContextMenu(m_popupMenu1.get());
    m_trayIcon1->show();
    // Without a notification area the agent runs unseen (and "Fechar API" out of reach): say so
    // where an administrator looks. It keeps polling and printing, and Qt shows the icon as soon
    // as a notification area appears.
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        m_agent->ReportNoNotificationArea();
    }
}

// Before CreateComponents has made the icon there is nothing to update, so the text is dropped.
void TForm1::SetToolTip(const std::string& text) {
    if (m_trayIcon1 != nullptr) {
        m_trayIcon1->setToolTip(QString::fromUtf8(text));
    }
}

QString TForm1::fncEncript(const QString& Encript) {
    const QString output = QString::fromStdU16String(ScrambleText(Encript.toStdU16String()));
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
