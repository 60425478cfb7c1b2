// The agent's session with the database under each TLS mode, against real servers: the shared
// MariaDB of dev/mariadb.sh (TLS only, a certificate for 127.0.0.1 from the dev authority) and
// private servers with another certificate or without TLS. The authorities and certificates are
// the ones dev/mariadb.sh makes.
#include "PrivateMariadb.h"
#include "TlsSessionChecks.h"
#include "printing/database/DatabaseConnection.h"
#include "printing/database/DatabaseQuery.h"
#include "support/ScopedEnvironment.h"
#include "support/SkipOrFail.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <map>
#include <memory>

namespace {

const std::filesystem::path kTls = AGENT_DEV_TLS_DIR;

enum class Server {
    Shared,    // dev/mariadb.sh: TLS only, certificate for 127.0.0.1 and localhost
    OtherName, // a certificate from the dev authority for outro.example
    Chained,   // a certificate from an intermediate authority that the dev authority signed
    Plain,     // no TLS
};

struct Case {
    const char* name;
    Server server;
    DatabaseTls tls;
    std::string caFile; // under the TLS folder; empty: the system's authorities
    // The system's authorities as OpenSSL's SSL_CERT_FILE names them; empty: as they are.
    std::string systemAuthorities;
    const char* failure; // what the refusal says; nullptr: the session opens
};

const Case kCases[] = {
    {"right authority, identity", Server::Shared, DatabaseTls::VerifyIdentity, "ca.pem", "",
     nullptr},
    {"right authority, chain only", Server::Shared, DatabaseTls::VerifyCa, "ca.pem", "", nullptr},
    {"another authority, identity", Server::Shared, DatabaseTls::VerifyIdentity, "other-ca.pem", "",
     "Falha de TLS"},
    {"another authority, chain only", Server::Shared, DatabaseTls::VerifyCa, "other-ca.pem", "",
     "Falha de TLS"},
    {"another authority, encryption only", Server::Shared, DatabaseTls::Required, "other-ca.pem",
     "", nullptr},
    {"no authority file: the system's, which lack the dev one", Server::Shared,
     DatabaseTls::VerifyIdentity, "", "", "Falha de TLS"},
    {"no authority file, chain only: the system's, which lack the dev one", Server::Shared,
     DatabaseTls::VerifyCa, "", "", "Falha de TLS"},
    {"no authority file: the system's, which hold the dev one", Server::Shared,
     DatabaseTls::VerifyIdentity, "", "ca.pem", nullptr},
    {"an authority file that is not there", Server::Shared, DatabaseTls::VerifyIdentity,
     "missing.pem", "", "Falha de TLS"},
    {"in the clear to a server that requires TLS", Server::Shared, DatabaseTls::Off, "", "",
     "Access denied"},
    {"certificate for another name, identity", Server::OtherName, DatabaseTls::VerifyIdentity,
     "ca.pem", "", "Falha de TLS"},
    {"certificate for another name, chain only", Server::OtherName, DatabaseTls::VerifyCa, "ca.pem",
     "", nullptr},
    {"certificate through an intermediate authority", Server::Chained, DatabaseTls::VerifyIdentity,
     "ca.pem", "", nullptr},
    {"server without TLS, encryption required", Server::Plain, DatabaseTls::Required, "", "",
     "não oferece conexões criptografadas"},
    {"server without TLS, chain", Server::Plain, DatabaseTls::VerifyCa, "ca.pem", "",
     "não oferece conexões criptografadas"},
    {"server without TLS, identity", Server::Plain, DatabaseTls::VerifyIdentity, "ca.pem", "",
     "não oferece conexões criptografadas"},
    {"server without TLS, in the clear", Server::Plain, DatabaseTls::Off, "", "", nullptr},
};

class DatabaseTlsTest : public testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(kTls / "ca.pem")) {
            AGENT_SKIP_OR_FAIL("AGENT_DB_REQUIRED",
                               "no dev authority in " + kTls.string() + " (dev/mariadb.sh start)");
        }
        if (const auto reason = PrivateMariadb::Unavailable()) {
            AGENT_SKIP_OR_FAIL("AGENT_DB_REQUIRED", *reason);
        }
    }

    ConnectionSettings SettingsFor(const Case& c) {
        const std::string caFile = c.caFile.empty() ? "" : (kTls / c.caFile).string();
        if (c.server == Server::Shared) {
            ConnectionSettings settings = ConnectionSettings::FromDeployment();
            settings.tls = c.tls;
            settings.caFile = caFile;
            return settings;
        }
        return Private(c.server).Settings(c.tls, caFile);
    }

    PrivateMariadb& Private(Server server) {
        auto& slot = m_servers[server];
        if (!slot) {
            std::optional<PrivateMariadb::Certificate> certificate;
            if (server == Server::OtherName) {
                certificate = PrivateMariadb::Certificate{kTls / "other-name.pem",
                                                          kTls / "other-name-key.pem"};
            } else if (server == Server::Chained) {
                certificate = PrivateMariadb::Certificate{kTls / "chained-with-intermediate.pem",
                                                          kTls / "chained-key.pem"};
            }
            slot = std::make_unique<PrivateMariadb>(certificate);
        }
        return *slot;
    }

    std::map<Server, std::unique_ptr<PrivateMariadb>> m_servers;
};

TEST_F(DatabaseTlsTest, EachModeOpensOnlyTheSessionsItShould) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::optional<ScopedEnvironment> systemAuthorities;
        if (!c.systemAuthorities.empty()) {
            systemAuthorities.emplace("SSL_CERT_FILE", (kTls / c.systemAuthorities).string());
        }
        DatabaseConnection connection(SettingsFor(c));
        if (c.failure != nullptr) {
            ExpectRefused(connection, c.failure);
            continue;
        }
        ASSERT_NO_THROW(connection.Open());
        const std::string cipher = connection.TlsCipher();
        // Both ends agree on what protects the session, or that nothing does.
        EXPECT_EQ(ServerSideCipher(connection), cipher);
        if (c.tls == DatabaseTls::Off) {
            EXPECT_EQ(cipher, "");
        } else {
            EXPECT_NE(cipher, "");
        }
        connection.Close();
    }
}

// A verified mode without an authority file on a system without authorities would check
// nothing: the connection is refused before anything is sent, saying why.
TEST_F(DatabaseTlsTest, AVerifiedModeWithoutAnyAuthorityIsRefused) {
    const std::string nowhere = (kTls / "nao-existe").string();
    ScopedEnvironment file("SSL_CERT_FILE", nowhere);
    ScopedEnvironment folder("SSL_CERT_DIR", nowhere);
    for (const DatabaseTls tls : {DatabaseTls::VerifyCa, DatabaseTls::VerifyIdentity}) {
        ConnectionSettings settings = ConnectionSettings::FromDeployment();
        settings.tls = tls;
        settings.caFile.clear();
        DatabaseConnection connection(settings);
        ExpectRefused(connection, "não tem autoridades certificadoras");
    }
}

// The deployment values of the dev build: the shared server, verified, encrypted.
TEST_F(DatabaseTlsTest, TheDevBuildVerifiesTheSharedServerAndEncrypts) {
    const ConnectionSettings settings = ConnectionSettings::FromDeployment();
    EXPECT_EQ(settings.tls, DatabaseTls::VerifyIdentity);
    EXPECT_EQ(settings.caFile, (kTls / "ca.pem").string());
    DatabaseConnection connection(settings);
    connection.Open();
    EXPECT_THAT(ServerSideCipher(connection), testing::StartsWith("TLS_"));
}

TEST(DatabaseTlsModeTest, ParsesTheFourNamesAndNothingElse) {
    EXPECT_EQ(ParseDatabaseTls("OFF"), DatabaseTls::Off);
    EXPECT_EQ(ParseDatabaseTls("REQUIRED"), DatabaseTls::Required);
    EXPECT_EQ(ParseDatabaseTls("VERIFY_CA"), DatabaseTls::VerifyCa);
    EXPECT_EQ(ParseDatabaseTls("VERIFY_IDENTITY"), DatabaseTls::VerifyIdentity);
    for (const char* other : {"", "off", "ON", "VERIFY", "VERIFY_IDENTITY ", "DISABLED"}) {
        EXPECT_EQ(ParseDatabaseTls(other), std::nullopt) << other;
    }
}

} // namespace
