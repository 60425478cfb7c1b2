#pragma once

#include "StoreFixture.h"
#include "common/MessageTexts.h"
#include "common/TParametros.h"
#include "common/Utf8Path.h"
#include "printing/ConnectivityProbe.h"
#include "support/FileContent.h"
#include "support/LoopbackPort.h"
#include "support/PollerRig.h"
#include "support/TemporaryDirectory.h"

#include <cstdlib>
#include <filesystem>
#include <gmock/gmock.h>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// What the poller's tests expect of a job's row (IMPRIMIR and ARQUIVO) and of the notices.
namespace poller_expectations {
inline const Notice kPrinted{texts::kPrintedCaption, ""};
using Row = std::vector<std::optional<std::string>>;
inline const Row kDone{"N", std::nullopt};
inline Row Pending(const std::string& document) {
    return {"S", document};
}
} // namespace poller_expectations

// Every pause and session life falls halfway through its range.
class HalfwaySpread : public SpreadSource {
public:
    double Fraction() override { return 0.5; }
};

// The poller on the local MariaDB, in a working folder of its own (with PDF and LOG), online
// through a loopback listener, with the operating system's services as recording stand-ins.
class PollerFixture : public StoreFixture, protected PollerRig {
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
        return NewPoller(parametros, otherProbe, otherStore);
    }

    // Whether the poller keeps its session between cycles: as the deployment says, unless
    // AGENT_TEST_DB_SESSION names the way (ctest runs the poller's cases under both).
    static ConnectionSettings SessionSettings() {
        ConnectionSettings settings = ConnectionSettings::FromDeployment();
        if (const char* named = std::getenv("AGENT_TEST_DB_SESSION")) {
            const auto session = ParseDatabaseSession(named);
            if (!session) {
                throw std::invalid_argument(std::string("AGENT_TEST_DB_SESSION: ") + named);
            }
            settings.session = *session;
        }
        return settings;
    }
    bool keptSession() const {
        return store.DBConexaoServidorMobile.settings().session == DatabaseSession::Kept;
    }
    // Once the server has lost the session the poller keeps (a restart, a kill), the next cycle
    // finds it dead and ends without a notice, and the database waits for the pause, which the
    // clock is moved past. Nothing to do when each cycle opens its own session.
    void passLostKeptSession() {
        if (!keptSession()) {
            return;
        }
        const std::size_t shown = alertaErro.shown.size();
        journal.clear();
        poller.TimerEnviaMsgTimer();
        EXPECT_THAT(journal, testing::ElementsAre("timer off", "timer on 1000"));
        EXPECT_EQ(alertaErro.shown.size(), shown) << "a kept session's loss was reported";
        EXPECT_FALSE(store.DBConexaoServidorMobile.Connected());
        clock.Advance(SessionKeeper::kLongestReconnectPause);
    }

    // A working folder whose name the ANSI code page and UTF-8 spell differently.
    TemporaryDirectory folder{u8"Impressão ç"};
    ScopedCurrentDirectory cwd{folder.path()};
    // Nobody accepts the probe's connections: the backlog keeps room for every cycle of a test.
    LoopbackPort probeEndpoint{true, 1024};
    ConnectivityProbe probe{"127.0.0.1", probeEndpoint.port()};
    RemotePrintStore store{SessionSettings()};
    TParametros parametros;
    PrintJobPoller poller = MakePoller(parametros, probe, store, std::make_unique<HalfwaySpread>());
};
