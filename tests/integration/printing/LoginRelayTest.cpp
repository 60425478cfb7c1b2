// The agent's login against a hostile stand-in for the database server (support/mysql-relay.py,
// started by the test fixture): for each TLS mode and each way of asking the agent to log in
// without protection, what the agent actually sent over the wire. The relay's certificate comes
// from another authority than the dev one the verified modes trust.
#include "printing/database/DatabaseConnection.h"
#include "printing/database/DatabaseErrors.h"
#include "support/PollUntil.h"
#include "support/SkipOrFail.h"

#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sstream>
#include <string>

namespace {

const std::filesystem::path kRelay = AGENT_MYSQL_RELAY_DIR;
const std::filesystem::path kTls = AGENT_DEV_TLS_DIR;
const std::string kUser = "agente-do-caixa";
const std::string kPassword = "senha-que-nao-pode-vazar";

// What the relay got from the agent.
enum class Sent {
    Nothing,      // not a byte after the greeting
    TlsRequest,   // only the request to start TLS; nothing inside (OpenSSL refuses the
                  // certificate within the handshake, Schannel right after it)
    LoginInClear, // a login packet in the clear
    LoginInTls,   // the request to start TLS, then a login packet inside the session
};

struct Case {
    const char* trick; // one of the relay's ports
    DatabaseTls tls;
    Sent sent;
    const char* refusal; // part of the message the agent shows
};

const Case kCases[] = {
    {"no-tls-clear-text", DatabaseTls::Off, Sent::Nothing, "método de login"},
    {"no-tls-clear-text", DatabaseTls::Required, Sent::Nothing,
     "não oferece conexões criptografadas"},
    {"no-tls-clear-text", DatabaseTls::VerifyCa, Sent::Nothing,
     "não oferece conexões criptografadas"},
    {"no-tls-clear-text", DatabaseTls::VerifyIdentity, Sent::Nothing, "método de login"},
    {"no-tls-old-greeting", DatabaseTls::Off, Sent::LoginInClear, "método de login"},
    {"no-tls-old-greeting", DatabaseTls::Required, Sent::Nothing, "método de login"},
    {"no-tls-old-greeting", DatabaseTls::VerifyCa, Sent::Nothing, "método de login"},
    {"no-tls-old-greeting", DatabaseTls::VerifyIdentity, Sent::Nothing,
     "não oferece conexões criptografadas"},
    {"own-certificate", DatabaseTls::Off, Sent::LoginInClear, "método de login"},
    {"own-certificate", DatabaseTls::Required, Sent::LoginInTls, "método de login"},
    {"own-certificate", DatabaseTls::VerifyCa, Sent::TlsRequest, "Falha de TLS"},
    {"own-certificate", DatabaseTls::VerifyIdentity, Sent::TlsRequest, "Falha de TLS"},
};

const char* ModeName(DatabaseTls tls) {
    switch (tls) {
    case DatabaseTls::Off:
        return "OFF";
    case DatabaseTls::Required:
        return "REQUIRED";
    case DatabaseTls::VerifyCa:
        return "VERIFY_CA";
    case DatabaseTls::VerifyIdentity:
        break;
    }
    return "VERIFY_IDENTITY";
}

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.trick << " under " << ModeName(c.tls);
}

std::string FromHex(const std::string& hex) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

struct Record {
    std::string tls; // none, failed, established
    std::string clear;
    std::string inside;
};

Record ReadRecord(const std::filesystem::path& file) {
    std::ifstream in(file);
    Record record;
    std::string key;
    std::string value;
    while (in >> key) {
        std::getline(in, value);
        value.erase(0, value.find_first_not_of(' '));
        if (key == "tls") {
            record.tls = value;
        } else if (key == "clear") {
            record.clear = FromHex(value);
        } else if (key == "inside") {
            record.inside = FromHex(value);
        }
    }
    return record;
}

std::set<std::filesystem::path> Records(const std::string& trick) {
    std::set<std::filesystem::path> records;
    for (const auto& entry : std::filesystem::directory_iterator(kRelay)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(trick + "-", 0) == 0 && entry.path().extension() == ".record") {
            records.insert(entry.path());
        }
    }
    return records;
}

std::map<std::string, unsigned> Ports() {
    std::map<std::string, unsigned> ports;
    std::ifstream in(kRelay / "ports");
    std::string trick;
    unsigned port = 0;
    while (in >> trick >> port) {
        ports[trick] = port;
    }
    return ports;
}

bool Holds(const std::string& haystack, const std::string& needle) {
    return haystack.find(needle) != std::string::npos;
}

// The client's request to start TLS: a 32-byte packet, the first of the session.
constexpr std::size_t kTlsRequestBytes = 4 + 32;

class LoginRelayTest : public testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(kRelay / "ports") ||
            !std::filesystem::exists(kTls / "ca.pem")) {
            AGENT_SKIP_OR_FAIL("AGENT_DB_REQUIRED", "no relay in " + kRelay.string() +
                                                        " or no dev authority in " + kTls.string());
        }
    }
};

TEST_P(LoginRelayTest, SendsNothingOfThePasswordAndNoLoginOutsideTheModesProtection) {
    const Case& c = GetParam();
    const auto ports = Ports();
    ASSERT_EQ(ports.count(c.trick), 1U) << "the relay has no port for " << c.trick;
    const auto before = Records(c.trick);

    ConnectionSettings settings;
    settings.host = "127.0.0.1";
    settings.port = ports.at(c.trick);
    settings.database = "impressao_remota";
    settings.user = kUser;
    settings.password = kPassword;
    settings.tls = c.tls;
    settings.caFile = (kTls / "ca.pem").string();
    settings.connectTimeout = std::chrono::seconds(20);
    settings.readTimeout = std::chrono::seconds(20);
    DatabaseConnection connection(settings);
    try {
        connection.Open();
        FAIL() << "the agent logged in to the relay";
    } catch (const ConnectionFailedError& error) {
        EXPECT_THAT(error.what(), testing::HasSubstr(c.refusal));
    }

    // The relay writes its record once the agent has closed the connection.
    std::filesystem::path file;
    ASSERT_TRUE(PollUntil([&] {
        for (const auto& record : Records(c.trick)) {
            if (before.count(record) == 0) {
                file = record;
                return true;
            }
        }
        return false;
    })) << "the relay recorded no connection";
    const Record record = ReadRecord(file);

    EXPECT_FALSE(Holds(record.clear, kPassword)) << "the password went over the wire in the clear";
    EXPECT_FALSE(Holds(record.inside, kPassword)) << "the password went to the relay";
    switch (c.sent) {
    case Sent::Nothing:
        EXPECT_EQ(record.tls, "none");
        EXPECT_EQ(record.clear.size(), 0U) << "the agent answered a greeting it should refuse";
        break;
    case Sent::TlsRequest:
        EXPECT_NE(record.tls, "none");
        EXPECT_EQ(record.clear.size(), kTlsRequestBytes);
        EXPECT_TRUE(record.inside.empty());
        break;
    case Sent::LoginInClear:
        EXPECT_EQ(record.tls, "none");
        EXPECT_TRUE(Holds(record.clear, kUser)) << "no login packet recorded";
        break;
    case Sent::LoginInTls:
        EXPECT_EQ(record.tls, "established");
        EXPECT_EQ(record.clear.size(), kTlsRequestBytes) << "login bytes before the session";
        EXPECT_TRUE(Holds(record.inside, kUser)) << "no login packet recorded inside TLS";
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(TricksAndModes, LoginRelayTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) {
                             std::string name =
                                 std::string(info.param.trick) + "_" + ModeName(info.param.tls);
                             for (char& ch : name) {
                                 if (ch == '-') {
                                     ch = '_';
                                 }
                             }
                             return name;
                         });

} // namespace
