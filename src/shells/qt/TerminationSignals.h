#pragma once

#include "os/linux/UniqueFd.h"

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP (log-off, shut-down, the session's end) into the signal
// received, emitted from the Qt event loop: the handler only sets the process's stop request
// (TheStopRequest, which a poll cycle in progress looks at between jobs) and writes to a socket
// that the loop watches. Whoever connects to it decides what ending means.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

signals:
    void received(int signalNumber);

private:
    void onReadable();

    UniqueFd m_readEnd;
    QSocketNotifier* m_notifier = nullptr;
};
