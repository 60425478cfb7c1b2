#pragma once

#include "agent/Agent.h"
#include "agent/RemoteEndpoints.h"
#include "common/ApplicationControl.h"
#include "common/CnpjPrompt.h"
#include "common/MessageBoxes.h"
#include "common/TParametros.h"
#include "common/TrayToolTip.h"
#include "messaging/TFalavix.h"
#include "platform/ComputerName.h"
#include "platform/SystemServices.h"
#include "shells/qt/NoticeColumn.h"
#include "shells/qt/NoticeManager.h"
#include "shells/qt/QtDispatchingSleeper.h"
#include "shells/qt/QtPollTimer.h"

#include <QObject>
#include <QString>
#include <memory>

class QAction;
class QMenu;
class QSystemTrayIcon;
class QTimer;

// The agent's main window under Qt. It is never shown: it owns the tray icon with its menu, the
// poll timer and the notices, and forwards their events to the agent; its creation starts the
// agent (FormCreate). The agent keeps the tray icon's tooltip up to date through it.
class TForm1 : public QObject, public TrayToolTip {
    Q_OBJECT
public:
    TForm1(TParametros& parametros, CnpjPrompt& cnpjPrompt, MessageBoxes& boxes,
           const ComputerName& computerName, ApplicationControl& application,
           RemoteEndpoints endpoints = {}, QObject* parent = nullptr);
    ~TForm1() override;

    // A reversible scramble of UTF-16 text; no flow of the agent uses it.
    QString fncEncript(const QString& Encript);
    QString fncDecript(const QString& Decript);

    void SetToolTip(const std::string& text) override;

    QTimer& TimerEnviaMsg() { return *m_timerEnviaMsg; }
    QSystemTrayIcon& TrayIcon1() { return *m_trayIcon1; }
    QMenu& PopupMenu1() { return *m_popupMenu1; }
    TFalavix& Falavix11() { return m_agent->Falavix11(); }
    NoticeManager& Alerta() { return m_alerta; }
    NoticeManager& AlertaErro() { return m_alertaErro; }

private:
    void CreateComponents();

    QTimer* m_timerEnviaMsg = nullptr;
    std::unique_ptr<QMenu> m_popupMenu1; // a widget: it cannot be a child of this QObject
    QSystemTrayIcon* m_trayIcon1 = nullptr;
    // Success and failure notices share one column at the bottom-left of the screen.
    NoticeColumn m_noticeColumn;
    NoticeManager m_alerta{NoticeStyle::Success(), m_noticeColumn};
    NoticeManager m_alertaErro{NoticeStyle::Failure(), m_noticeColumn};
    std::unique_ptr<QtPollTimer> m_pollTimer;
    SystemServices m_system;
    // The poll cycle's waits keep the tray icon, its menu and the notices answering.
    QtDispatchingSleeper m_waits;
    std::unique_ptr<Agent> m_agent;

    // Scratch fields of the scramble pair; each call leaves them empty.
    QString FEncriptar;
    QString FDecriptar;
};
