#pragma once

#include "platform/PrintSystem.h"
#include "printing/JobFollowUp.h"
#include "printing/PrintJobChoices.h"
#include "printing/PrintJobLedger.h"
#include "printing/SessionKeeper.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>

class Clock;
class ConnectivityProbe;
class DatabaseQuery;
class Notices;
class PollTimer;
class PrintJobWatch;
class ProcessTable;
class ProgramLauncher;
class Sleeper;
class StopRequest;
class WindowCloser;
struct RemotePrintStore;
struct TParametros;

// The operating system's services a printout needs.
struct PrintServices {
    PrintSystem& printSystem;
    ProgramLauncher& launcher;
    WindowCloser& windows;
    ProcessTable& processes;
    Sleeper& sleeper;
    const Clock& clock;
    // Whether a working folder without SumatraPDF.exe prints through the print system instead
    // (the Linux counterpart of that program), or fails as the program missing (Windows).
    bool sumatraCounterpart;
    // Where the jobs handed over are looked for afterwards; none: they are not followed.
    PrintJobWatch* jobWatch = nullptr;
};

// The poll cycle run on each tick of the poll timer: while the probe reaches the internet, every
// pending job of this computer is written to PDF/<GUID>.pdf under the current directory, printed
// on its printer through the program the settings pick, optionally deleted, and marked printed.
// A cheap indexed read first tells whether any job is pending; only then is the job query run.
// A failure that belongs to one job (its GUID, its printer, its document, the back-end) is logged
// and shown, leaves that job pending and puts it off for a growing pause, and the cycle goes on
// with the next job. A database failure ends the cycle through the caught-error path; a job whose
// document was handed over before its mark failed is only marked by the later cycles; one whose
// row was deleted before its mark counts as marked. Once the agent is asked to end (stop), the
// job in hand is finished and marked, no further job is begun and the timer stays off.
// The session with the database is kept between cycles or opened for each, as the connection's
// settings say (SessionKeeper). A kept session found dead at a cycle's start ends that cycle
// without a notice, as a restart between two cycles goes unseen when each has its own session;
// the cycles during the pause that follows do not touch the database.
// Each job handed to the print system is followed on the ticks (JobFollowUp), whether the
// database answers or not; one that does not come out of its printer gets a log line and an
// error notice. Its mark stays as it was made.
class PrintJobPoller {
public:
    // spread draws the kept session's lives and the pauses after its loss.
    PrintJobPoller(const TParametros& parametros, PollTimer& timer, const ConnectivityProbe& probe,
                   RemotePrintStore& store, PrintServices services, Notices& alerta,
                   Notices& alertaErro, const StopRequest& stop,
                   std::unique_ptr<SpreadSource> spread = RandomSpread(),
                   PrintJobFollower::Limits followLimits = {});

    // One cycle; nothing it raises leaves it.
    void TimerEnviaMsgTimer();

    const PrintJobLedger& Ledger() const { return m_ledger; }
    // The jobs followed after their hand-over; none without a job watch.
    const JobFollowUp* FollowUp() const { return m_followUp.get(); }
    // When this agent last marked a job printed.
    std::optional<std::chrono::system_clock::time_point> LastPrinted() const {
        return m_lastPrinted;
    }

private:
    void PrintPendingJobs();
    void HandleCurrentJob(DatabaseQuery& jobs);
    void PrintCurrentJob(DatabaseQuery& jobs, const std::string& job);
    // Gives the spool file to the program the settings pick, for the job's printer (empty: the
    // default printer).
    // The job the print system took, when it was handed to it rather than to a program.
    std::optional<SubmittedJob> HandOver(PrintBackend backend, const std::string& currentDirectory,
                                         const std::string& spoolPath, const std::string& printer);
    // Follows a job handed over: by its number when the print system gave one, otherwise by its
    // document's name in its printer's queue.
    void Follow(const std::string& guid, const std::optional<SubmittedJob>& submitted,
                const std::string& printer, const std::string& spoolPath);
    void MarkPrinted(DatabaseQuery& jobs, const std::string& job);
    // Whether a job is pending, asked on the kept session when one is open; nothing when that
    // session was found dead.
    std::optional<bool> PendingJobs();

    const TParametros& m_parametros;
    PollTimer& m_timer;
    const ConnectivityProbe& m_probe;
    RemotePrintStore& m_store;
    PrintServices m_services;
    Notices& m_alerta;
    Notices& m_alertaErro;
    const StopRequest& m_stop;
    PrintJobLedger m_ledger;
    SessionKeeper m_sessions;
    std::unique_ptr<JobFollowUp> m_followUp;
    std::optional<std::chrono::system_clock::time_point> m_lastPrinted;
};
