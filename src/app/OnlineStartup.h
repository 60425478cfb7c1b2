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
// A registration that fails because the database is out of reach (not started yet, the network
// not up) does not leave the agent idle: the failure is logged and shown once as an error notice,
// the timer runs, and each tick completes the registration before it polls.
class OnlineStartup {
public:
    OnlineStartup(const ConnectivityProbe& probe, PrinterRegistry& registry, PollTimer& timer,
                  MessageBoxes& boxes, ApplicationControl& application, Notices& errorNotices);

    // True when the timer has been enabled. False when the internet was unreachable: its message
    // was shown and the application's end requested, with no database access. Any other error of
    // the printer registration passes to the caller with the timer still disabled.
    bool Run();

    // Whether the registration still waits for the database.
    bool RegistrationPending() const { return m_registrationPending; }
    // At a tick while the registration is pending: tries it again, with the timer off meanwhile.
    // True once it is done, for the tick to go on and poll. False while the database is still out
    // of reach: the timer runs again, and nothing more is said. Any other error passes to the
    // caller with the timer off, and no further attempt follows.
    bool CompleteRegistration();

private:
    // Registers the printers. Gives the failure's text when the database is out of reach; any
    // other failure passes on.
    std::optional<std::string> Register();

    const ConnectivityProbe& m_probe;
    PrinterRegistry& m_registry;
    PollTimer& m_timer;
    MessageBoxes& m_boxes;
    ApplicationControl& m_application;
    Notices& m_errorNotices;
    bool m_registrationPending = false;
};
