#include "printing/PrintJobPoller.h"

#include "common/CaughtErrorPath.h"
#include "common/ExceptionMessage.h"
#include "common/MessageTexts.h"
#include "common/Notices.h"
#include "common/PollTimer.h"
#include "common/StopRequest.h"
#include "common/TParametros.h"
#include "common/Utf8Path.h"
#include "os/WorkingFolder.h"
#include "platform/PrintSystem.h"
#include "platform/Sleeper.h"
#include "printing/ConnectivityProbe.h"
#include "printing/PdfBackends.h"
#include "printing/PrintJobChoices.h"
#include "printing/RemotePrintStore.h"
#include "printing/database/DatabaseErrors.h"
#include "printing/database/DatabaseQuery.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <system_error>

namespace {

using std::chrono::milliseconds;

constexpr int kOnlineInterval = 1000;
constexpr int kOfflineInterval = 5000;
constexpr milliseconds kAfterWrite{500};
constexpr milliseconds kAfterHandOver{500};
constexpr milliseconds kBeforeDelete{1500};

constexpr const char* kNoBackendSelected =
    "Nenhum programa de impressão selecionado (SUMATRA e ADOBE)";

// A GUID fit to show in a notice: control characters as '?', long ones cut.
std::string Displayable(const std::string& guid) {
    constexpr std::size_t kShown = 60;
    std::string shown = guid.substr(0, kShown);
    for (char& c : shown) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            c = '?';
        }
    }
    return guid.size() > kShown ? shown + "..." : shown;
}

// A row of a table without a key is known by its values, so a change that the server side makes
// to one of them gives a job handed over a new identity: such a job is also known by its GUID.
std::optional<std::string> GuidWithoutKey(DatabaseQuery& jobs) {
    if (jobs.IdentifiesByKey()) {
        return std::nullopt;
    }
    return jobs.FieldByName("GUID").AsString();
}

} // namespace

PrintJobPoller::PrintJobPoller(const TParametros& parametros, PollTimer& timer,
                               const ConnectivityProbe& probe, RemotePrintStore& store,
                               PrintServices services, Notices& alerta, Notices& alertaErro,
                               const StopRequest& stop, std::unique_ptr<SpreadSource> spread,
                               PrintJobFollower::Limits followLimits)
    : m_parametros(parametros), m_timer(timer), m_probe(probe), m_store(store),
      m_services(services), m_alerta(alerta), m_alertaErro(alertaErro), m_stop(stop),
      m_ledger(services.clock), m_sessions(store.DBConexaoServidorMobile.settings().session,
                                           services.clock, std::move(spread)) {
    if (services.jobWatch != nullptr) {
        m_followUp =
            std::make_unique<JobFollowUp>(*services.jobWatch, services.clock, followLimits);
    }
}

void PrintJobPoller::TimerEnviaMsgTimer() {
    m_timer.SetEnabled(false);
    if (m_stop.Requested()) {
        return; // the agent is ending: no cycle begins
    }
    if (m_followUp) {
        m_followUp->Tick([this](const std::string& caption, const std::string& message) {
            CaughtErrorPath(m_timer, m_alertaErro).Report(caption, message);
        });
    }
    if (!m_probe.TemInternet()) {
        m_alertaErro.Show(texts::kNoInternetCaption, texts::kNoInternetText);
        m_timer.SetInterval(kOfflineInterval);
        m_timer.SetEnabled(true);
        return;
    }
    m_timer.SetInterval(kOnlineInterval);
    if (!m_sessions.MayConnect()) {
        m_timer.SetEnabled(true); // a lost session's pause: the database waits
        return;
    }
    CaughtErrorPath(m_timer, m_alertaErro).Run(texts::kPrintFailedCaption, [this] {
        PrintPendingJobs();
    });
}

void PrintJobPoller::PrintPendingJobs() {
    DatabaseConnection& connection = m_store.DBConexaoServidorMobile;
    const std::optional<bool> pending = PendingJobs();
    if (pending == false) {
        m_ledger.ForgetAll();
    } else if (pending == true) {
        DatabaseQuery& jobs = m_store.db_busca_impressao;
        try {
            m_store.OpenForComputer(jobs, m_parametros.CNPJ, m_parametros.Computador);
            m_ledger.BeginWalk();
            while (!jobs.Eof() && !m_stop.Requested()) {
                HandleCurrentJob(jobs);
            }
        } catch (const ConnectionLostError&) {
            m_sessions.Lost(connection); // the failure is reported as before; then the pause
            throw;
        }
        // A walk cut short (the agent ending, or the query closed by a mark made on a fresh
        // session) saw only some of the jobs: the others are still pending.
        if (jobs.Active() && jobs.Eof()) {
            m_ledger.EndWalk();
        }
        jobs.Close();
    }
    m_sessions.EndCycle(connection);
    if (!m_stop.Requested()) {
        m_timer.SetEnabled(true);
    }
}

std::optional<bool> PrintJobPoller::PendingJobs() {
    if (!m_sessions.Kept() || !m_store.DBConexaoServidorMobile.Connected()) {
        return m_store.HasPendingJobs(m_parametros.CNPJ, m_parametros.Computador);
    }
    try {
        return m_store.HasPendingJobsOnOpenSession(m_parametros.CNPJ, m_parametros.Computador);
    } catch (const ConnectionLostError&) {
        m_sessions.Lost(m_store.DBConexaoServidorMobile);
        return std::nullopt;
    }
}

// Handles the current job and moves to the next one. Only a database failure leaves it.
void PrintJobPoller::HandleCurrentJob(DatabaseQuery& jobs) {
    const std::string job = jobs.RowIdentity();
    m_ledger.Seen(job);
    if (!m_ledger.AwaitsMarkOnly(job, GuidWithoutKey(jobs))) {
        if (!m_ledger.Due(job)) {
            jobs.Next();
            return;
        }
        try {
            PrintCurrentJob(jobs, job);
        } catch (const DatabaseError&) {
            throw;
        } catch (...) {
            const std::string message = CurrentExceptionMessage();
            m_ledger.Failed(job);
            CaughtErrorPath(m_timer, m_alertaErro).Report(texts::kPrintFailedCaption, message);
            jobs.Next();
            return;
        }
    }
    MarkPrinted(jobs, job);
    m_lastPrinted = std::chrono::system_clock::now();
    // A mark that needed a fresh session closed the query: the next jobs wait for the next cycle.
    if (jobs.Active()) {
        jobs.Next();
    }
    m_alerta.Show(texts::kPrintedCaption, "");
}

// Everything that can refuse the job is checked before the printer is switched or a file
// written: an unusable GUID and settings that pick no program leave the workstation untouched.
void PrintJobPoller::PrintCurrentJob(DatabaseQuery& jobs, const std::string& job) {
    const std::string guid = jobs.FieldByName("GUID").AsString();
    if (const auto reason = UnsafeSpoolNameReason(guid)) {
        throw std::runtime_error("O GUID \"" + Displayable(guid) +
                                 "\" não serve como nome de arquivo: " + *reason);
    }
    const PrintBackend backend = ChoosePrintBackend(m_parametros);
    if (backend == PrintBackend::None) {
        throw std::runtime_error(kNoBackendSelected);
    }

    const std::string currentDirectory = Utf8FromPath(WorkingFolder());
    const std::string spoolPath = SpoolFilePath(currentDirectory, guid);
    // An empty printer name keeps the current default.
    const std::string printer = jobs.FieldByName("IMPRESSORA").AsString();
    if (!printer.empty()) {
        m_services.printSystem.SetDefaultPrinter(printer);
    }
    const std::uintmax_t size = jobs.FieldByName("ARQUIVO").SaveToFile(PathFromUtf8(spoolPath));
    m_services.sleeper.Sleep(kAfterWrite);
    // An empty document (NULL or no bytes) has nothing to print, and the print system refuses
    // it: its empty file is written and the job marked, but no program is started.
    if (size > 0) {
        const std::optional<SubmittedJob> submitted =
            HandOver(backend, currentDirectory, spoolPath, printer);
        Follow(guid, submitted, printer, spoolPath);
    }
    // From here on the document is printing: whatever happens to the mark, this run never
    // hands it over again.
    m_ledger.HandedOver(job, GuidWithoutKey(jobs));
    m_services.sleeper.Sleep(kAfterHandOver);

    if (DeletesSpoolFile(m_parametros)) {
        m_services.sleeper.Sleep(kBeforeDelete);
        std::error_code ignored; // a file the viewer still holds stays in PDF
        std::filesystem::remove(PathFromUtf8(spoolPath), ignored);
    }
}

std::optional<SubmittedJob> PrintJobPoller::HandOver(PrintBackend backend,
                                                     const std::string& currentDirectory,
                                                     const std::string& spoolPath,
                                                     const std::string& printer) {
    if (backend == PrintBackend::Sumatra) {
        return PrintWithSumatraOrItsCounterpart(
            m_services.launcher, m_services.sumatraCounterpart ? &m_services.printSystem : nullptr,
            spoolPath, currentDirectory + kPathSeparator + "SumatraPDF.exe", printer);
    }
    return ImprimirAcrobat(m_services.printSystem, m_services.sleeper, m_services.windows,
                           m_services.processes, spoolPath, printer);
}

void PrintJobPoller::Follow(const std::string& guid, const std::optional<SubmittedJob>& submitted,
                            const std::string& printer, const std::string& spoolPath) {
    if (!m_followUp) {
        return;
    }
    WatchedJob watched;
    watched.documentName = Utf8FromPath(PathFromUtf8(spoolPath).filename());
    if (submitted) {
        watched.printer = submitted->printer;
        watched.id = submitted->id;
    } else {
        // A program prints it: on the job's printer, or on the default the cycle left alone.
        try {
            watched.printer = printer.empty() ? m_services.printSystem.DefaultPrinter() : printer;
        } catch (const PrintSystemError&) {
            return; // nothing to look in; the printout itself is not in question
        }
    }
    m_followUp->HandedOver(guid, watched);
}

void PrintJobPoller::MarkPrinted(DatabaseQuery& jobs, const std::string& job) {
    jobs.Edit();
    jobs.FieldByName("ARQUIVO").Clear();
    jobs.FieldByName("IMPRIMIR").SetAsString("N");
    try {
        jobs.Post();
    } catch (const RowGoneError&) {
        // Deleted on the server since it was read (by the business application, or a clearing
        // command): nothing is left to mark, and nothing is pending. The failed change closed
        // the session and the query, as a mark made on a fresh session does.
    }
    m_ledger.Marked(job);
}
