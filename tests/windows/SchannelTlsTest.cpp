// The agent's session with the shared MariaDB of dev/mariadb.sh (TLS only, a certificate from the
// dev authority for 127.0.0.1 and localhost) through the Windows build's Connector/C, whose TLS is
// Schannel: each mode opens only the sessions it should.
#include "PrinterListFake.h"
#include "StoreFixture.h"
#include "TlsSessionChecks.h"
#include "agent/OnlineStartup.h"
#include "common/MessageTexts.h"
#include "common/TParametros.h"
#include "common/Utf8Path.h"
#include "os/windows/CoCreateGuidGenerator.h"
#include "printing/ConnectivityProbe.h"
#include "printing/PrinterRegistry.h"
#include "printing/database/DatabaseConnection.h"
#include "printing/database/DatabaseQuery.h"
#include "support/FakePollTimer.h"
#include "support/LoopbackPort.h"
#include "support/PlatformFakes.h"
#include "support/RecordingMessageBoxes.h"
#include "support/StartupFakes.h"
#include "support/TemporaryDirectory.h"

#include <filesystem>
#include <gmock/gmock.h>
#include <string>
#include <windows.h>

namespace {

const std::filesystem::path kTls = AGENT_DEV_TLS_DIR;

// Wine's own ntdll exports its version; Windows' does not.
bool UnderWine() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

struct Case {
    const char* name;
    DatabaseTls tls;
    const char* host;
    const char* caFile;  // under the TLS folder; empty: none
    const char* failure; // what the refusal says; nullptr: the session opens
};

const Case kCases[] = {
    {"right authority, identity", DatabaseTls::VerifyIdentity, "localhost", "ca.pem", nullptr},
    // Schannel checks the chain and not the name: 127.0.0.1 is not among the certificate's DNS
    // names, which is all Wine's name check reads.
    {"right authority, chain only", DatabaseTls::VerifyCa, "127.0.0.1", "ca.pem", nullptr},
    {"another authority, identity", DatabaseTls::VerifyIdentity, "localhost", "other-ca.pem",
     "Falha de TLS"},
    {"another authority, chain only", DatabaseTls::VerifyCa, "localhost", "other-ca.pem",
     "Falha de TLS"},
    {"another authority, encryption only", DatabaseTls::Required, "localhost", "other-ca.pem",
     nullptr},
    {"an authority file that is not there", DatabaseTls::VerifyIdentity, "localhost", "missing.pem",
     "Falha de TLS"},
    {"no authority file, chain only: Schannel would check nothing", DatabaseTls::VerifyCa,
     "localhost", "", "junto com o nome do servidor"},
    {"in the clear to a server that requires TLS", DatabaseTls::Off, "localhost", "",
     "Access denied"},
};

class SchannelTlsTest : public StoreFixture {
protected:
    static ConnectionSettings SettingsFor(DatabaseTls tls, const char* host, const char* caFile) {
        ConnectionSettings settings = ConnectionSettings::FromDeployment();
        settings.tls = tls;
        settings.host = host;
        settings.caFile = *caFile == '\0' ? "" : (kTls / caFile).string();
        return settings;
    }
};

TEST_F(SchannelTlsTest, EachModeOpensOnlyTheSessionsItShould) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        DatabaseConnection connection(SettingsFor(c.tls, c.host, c.caFile));
        if (c.failure != nullptr) {
            ExpectRefused(connection, c.failure);
            continue;
        }
        ASSERT_NO_THROW(connection.Open());
        // The server sees an encrypted session. Wine's Schannel does not name its cipher suite
        // to the client (the library's name for it is empty), Windows' does.
        EXPECT_THAT(ServerSideCipher(connection), testing::Not(testing::AnyOf("", "(no row)")));
        if (!UnderWine()) {
            EXPECT_NE(connection.TlsCipher(), "");
        }
        connection.Close();
    }
}

// The authority file's name is UTF-8, as every string of the agent is: under a folder whose name
// leaves the ANSI code page (the installer's default folder holds "impressão", and so may a user's
// name), and under one nested past MAX_PATH, the client library still opens it and the verified
// session opens.
TEST_F(SchannelTlsTest, TheAuthorityFileOpensWhereverItsFolderIs) {
    struct Place {
        const char* name;
        std::u8string below; // below a fresh temporary folder
    };
    std::u8string deep = u8"Autoridades";
    while (deep.size() < 300) {
        deep += u8"/Impressão Fiscal ção";
    }
    const Place places[] = {
        {"accented folder", u8"Impressão Fiscal ção"},
        {"past MAX_PATH", deep},
    };
    for (const Place& place : places) {
        SCOPED_TRACE(place.name);
        const TemporaryDirectory temporary;
        const auto folder = temporary.path() / std::filesystem::path(place.below).make_preferred();
        // Made and filled through the wide functions, as a Windows user's folders are.
        std::filesystem::create_directories(folder);
        const auto authorities = folder / std::filesystem::path(u8"autoridade de confiança.pem");
        ASSERT_EQ(authorities.native().size() > MAX_PATH, place.below == deep);
        ASSERT_TRUE(CopyFileW((kTls / "ca.pem").c_str(), authorities.c_str(), TRUE))
            << GetLastError();
        ConnectionSettings settings = SettingsFor(DatabaseTls::VerifyIdentity, "localhost", "");
        settings.caFile = Utf8FromPath(authorities);

        DatabaseConnection connection(settings);
        ASSERT_NO_THROW(connection.Open());
        EXPECT_THAT(ServerSideCipher(connection), testing::Not(testing::AnyOf("", "(no row)")));
        connection.Close();

        // The same file with another authority in it is refused: the file named is the one read.
        ASSERT_TRUE(CopyFileW((kTls / "other-ca.pem").c_str(), authorities.c_str(), FALSE));
        DatabaseConnection refused(settings);
        ExpectRefused(refused, "Falha de TLS");
    }
}

// Without an authority file the identity mode leaves the chain to the Windows store, which lacks
// the dev authority: Windows refuses the session. Wine's Schannel accepts a certificate it cannot
// trust when no file is named, so this is for Windows only.
TEST_F(SchannelTlsTest, WithoutAFileTheWindowsStoreDecides) {
    if (UnderWine()) {
        GTEST_SKIP() << "Wine accepts a certificate from an unknown authority when no authority "
                        "file is named";
    }
    DatabaseConnection connection(SettingsFor(DatabaseTls::VerifyIdentity, "localhost", ""));
    ExpectRefused(connection, "Falha de TLS");
}

// Start-up through Schannel: a server certificate the agent refuses at its first start (its
// authority file names another authority) is told once, and the registration is tried again at
// the ticks; once the file names the server's authority (renewed, as a deployment renews it),
// the next tick publishes the printers, with no restart.
TEST_F(SchannelTlsTest, ARefusedCertificateAtStartUpHealsWithoutARestart) {
    TemporaryDirectory folder;
    std::filesystem::create_directory(folder.path() / "LOG");
    const ScopedCurrentDirectory cwd(folder.path());
    const auto authorities = folder.path() / "autoridades.pem";
    std::filesystem::copy_file(kTls / "other-ca.pem", authorities);
    ConnectionSettings settings = SettingsFor(DatabaseTls::VerifyIdentity, "localhost", "");
    settings.caFile = authorities.string();
    RemotePrintStore store(settings);
    TParametros parametros{m_cnpj, "PC-A", "N", "N", "S"};
    PrinterListFake printers;
    printers.names = {"Impressora_A", "Impressora_B"};
    CoCreateGuidGenerator guids;
    PrinterRegistry registry(store, parametros, printers, guids);
    LoopbackPort probeEndpoint{true};
    const ConnectivityProbe probe("127.0.0.1", probeEndpoint.port());
    Journal journal;
    FakePollTimer timer(journal);
    RecordingMessageBoxes boxes;
    RecordingApplication application;
    RecordingNotices alertaErro(journal, "alertaErro");
    OnlineStartup startup(probe, registry, timer, boxes, application, alertaErro);
    const auto published = [&] {
        return m_server->count("SELECT COUNT(*) FROM impressoras_remotas WHERE CNPJ = " +
                               m_server->literal(m_cnpj));
    };

    EXPECT_TRUE(startup.Run());
    EXPECT_FALSE(startup.CompleteRegistration());

    EXPECT_TRUE(startup.RegistrationPending());
    EXPECT_TRUE(timer.Enabled());
    ASSERT_EQ(alertaErro.shown.size(), 1U);
    EXPECT_EQ(alertaErro.shown[0].caption, texts::kRegistrationPendingCaption);
    EXPECT_THAT(alertaErro.shown[0].text, testing::HasSubstr("Falha de TLS"));
    EXPECT_EQ(published(), 0);
    EXPECT_TRUE(boxes.Shown().empty());

    std::filesystem::copy_file(kTls / "ca.pem", authorities,
                               std::filesystem::copy_options::overwrite_existing);
    EXPECT_TRUE(startup.CompleteRegistration());

    EXPECT_FALSE(startup.RegistrationPending());
    EXPECT_EQ(published(), 2);
    EXPECT_EQ(timer.Interval(), 1000);
    EXPECT_EQ(alertaErro.shown.size(), 1U);
}

} // namespace
