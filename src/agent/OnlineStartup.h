#pragma once

#include <optional>
#include <string>

class ApplicationControl;
class ConnectivityProbe;
class MessageBoxes;
class Notices;
class PollTimer;
class PrinterRegistry;

// The second half of start-up, run right after the settings and the computer's identity are
// settled: refuse to run without internet, publish this computer's printers, start polling.
// A registration that fails, whatever the cause (the database not started yet or the network not
// up, a certificate refused, a login or a statement refused, the printer list), does not leave the
// agent idle: the failure is logged and shown once as an error notice, the timer runs, and its
// ticks try the registration again at a pause that doubles from a second to a minute; the tick
// that completes it goes on and polls. So a server that comes back, a renewed certificate, a
// fixed clock or a restored grant heal by themselves.
class OnlineStartup {
public:
    // The pause before the first new attempt, and the longest one, in milliseconds.
    static constexpr int kFirstRetryInterval = 1000;
    static constexpr int kLongestRetryInterval = 60000;

    OnlineStartup(const ConnectivityProbe& probe, PrinterRegistry& registry, PollTimer& timer,
                  MessageBoxes& boxes, ApplicationControl& application, Notices& errorNotices);

    // True when the timer has been enabled: the printers were published, or their registration
    // failed and waits for the ticks. False when the internet was unreachable: its message was
    // shown and the application's end requested, with no database access.
    bool Run();

    // Whether the registration still waits to be done.
    bool RegistrationPending() const { return m_registrationPending; }
    // At a tick while the registration is pending: tries it again, with the timer off meanwhile.
    // True once it is done, with the timer at the online pace, for the tick to go on and poll.
    // False while it fails: the timer runs again at the next pause; a failure that differs from
    // the one last said is logged and shown, the same one again is not.
    bool CompleteRegistration();

private:
    // Registers the printers; gives the failure's text, or nothing once they are published.
    std::optional<std::string> Register();
    // After a failed attempt: says the failure if it is new, and runs the timer at the next pause.
    void RetryLater(const std::string& failure);

    const ConnectivityProbe& m_probe;
    PrinterRegistry& m_registry;
    PollTimer& m_timer;
    MessageBoxes& m_boxes;
    ApplicationControl& m_application;
    Notices& m_errorNotices;
    bool m_registrationPending = false;
    int m_retryInterval = kFirstRetryInterval;
    std::optional<std::string> m_failureSaid;
};
