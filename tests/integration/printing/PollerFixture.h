#pragma once

#include "StoreFixture.h"
#include "common/StopRequest.h"
#include "common/TParametros.h"
#include "common/Utf8Path.h"
#include "printing/ConnectivityProbe.h"
#include "printing/PrintJobPoller.h"
#include "support/FileContent.h"
#include "support/LoopbackPort.h"
#include "support/TemporaryDirectory.h"
#include "unit/PlatformFakes.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The poller on the local MariaDB, in a working folder of its own (with PDF and LOG), online
// through a loopback listener, with the operating system's services as recording stand-ins.
class PollerFixture : public StoreFixture {
protected:
    void SetUp() override {
        StoreFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        std::filesystem::create_directory(folder.path() / "PDF");
        std::filesystem::create_directory(folder.path() / "LOG");
        parametros.CNPJ = m_cnpj;
        parametros.Computador = "PC-A";
        parametros.Apagar = "N";
        parametros.Adobe = "N";
        parametros.Sumatra = "S";
        // As after an offline cycle, so that an online one visibly sets the interval back.
        timer.SetInterval(5000);
    }

    void insertJob(const std::string& name, const std::optional<std::string>& arquivo,
                   const std::string& impressora = "Balcao") {
        m_server->insertJob("impressoes_remotas", guid(name), m_cnpj, "PC-A", arquivo, "S",
                            impressora);
    }

    // IMPRIMIR and ARQUIVO of the job, or nothing when there is no such row.
    std::vector<std::optional<std::string>> jobState(const std::string& fullGuid,
                                                     const char* table = "impressoes_remotas") {
        const auto found = m_server->rows(std::string("SELECT IMPRIMIR, ARQUIVO FROM ") + table +
                                          " WHERE GUID = " + m_server->literal(fullGuid) +
                                          " AND CNPJ = " + m_server->literal(m_cnpj));
        return found.empty() ? std::vector<std::optional<std::string>>{} : found.front();
    }

    std::filesystem::path spoolFile(const std::string& fullGuid) const {
        return folder.path() / "PDF" / (fullGuid + ".pdf");
    }
    // How SumatraPDF.exe is started for the job, on the job's printer (none: the default).
    std::string sumatraLine(const std::string& fullGuid,
                            const std::string& printer = "Balcao") const {
        return "start " + Utf8FromPath(folder.path() / "SumatraPDF.exe") +
               (printer.empty() ? " -print-to-default" : " -print-to \"" + printer + "\"") +
               " -print-settings \"noscale\" \"" + Utf8FromPath(spoolFile(fullGuid)) + "\"";
    }
    std::filesystem::path logFile() const { return folder.path() / "LOG" / "AppErro.txt"; }

    // A poller like the fixture's own, with another probe or store.
    std::unique_ptr<PrintJobPoller> PollerWith(ConnectivityProbe& otherProbe,
                                               RemotePrintStore& otherStore) {
        return std::make_unique<PrintJobPoller>(
            parametros, timer, otherProbe, otherStore,
            PrintServices{printSystem, launcher, windows, processes, sleeper, clock, false}, alerta,
            alertaErro, stop);
    }

    // A working folder whose name the ANSI code page and UTF-8 spell differently.
    TemporaryDirectory folder{u8"Impressão ç"};
    ScopedCurrentDirectory cwd{folder.path()};
    // Nobody accepts the probe's connections: the backlog keeps room for every cycle of a test.
    LoopbackPort probeEndpoint{true, 1024};
    ConnectivityProbe probe{"127.0.0.1", probeEndpoint.port()};
    RemotePrintStore store;
    TParametros parametros;
    Journal journal;
    RecordingTimer timer{journal};
    FakePrintSystem printSystem{journal};
    RecordingLauncher launcher{journal};
    RecordingWindowCloser windows{journal};
    FakeProcessTable processes{journal};
    RecordingSleeper sleeper{journal};
    FakeClock clock;
    RecordingNotices alerta{journal, "alerta"};
    RecordingNotices alertaErro{journal, "alertaErro"};
    // The agent's request to end, which the termination signals set.
    StopRequest stop;
    PrintJobPoller poller{
        parametros,
        timer,
        probe,
        store,
        PrintServices{printSystem, launcher, windows, processes, sleeper, clock, false},
        alerta,
        alertaErro,
        stop};
};
