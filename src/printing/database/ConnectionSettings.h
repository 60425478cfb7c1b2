#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

// How the session with the database is protected (the deployment value AGENT_DB_TLS).
enum class DatabaseTls {
    Off,            // no TLS: statements and documents cross the network readable
    Required,       // encrypted; a server without TLS is refused, its certificate is not checked
    VerifyCa,       // and the certificate is signed by a trusted authority
    VerifyIdentity, // and it names the host the agent connects to (name or IP address)
};

// The mode named as the deployment value spells it ("OFF", "REQUIRED", "VERIFY_CA",
// "VERIFY_IDENTITY"); nothing for any other text.
constexpr std::optional<DatabaseTls> ParseDatabaseTls(std::string_view name) {
    if (name == "OFF") {
        return DatabaseTls::Off;
    }
    if (name == "REQUIRED") {
        return DatabaseTls::Required;
    }
    if (name == "VERIFY_CA") {
        return DatabaseTls::VerifyCa;
    }
    if (name == "VERIFY_IDENTITY") {
        return DatabaseTls::VerifyIdentity;
    }
    return std::nullopt;
}

// How long the poll's session with the database lasts (the deployment value AGENT_DB_SESSION).
enum class DatabaseSession {
    Kept,    // kept between polls, renewed every few minutes; a lost one reopened after a pause
    PerPoll, // opened for each poll and closed at its end
};

// The way named as the deployment value spells it ("KEPT", "PER_POLL"); nothing for any other
// text.
constexpr std::optional<DatabaseSession> ParseDatabaseSession(std::string_view name) {
    if (name == "KEPT") {
        return DatabaseSession::Kept;
    }
    if (name == "PER_POLL") {
        return DatabaseSession::PerPoll;
    }
    return std::nullopt;
}

// Where and how the agent reaches the remote database. The agent uses the values built into it;
// tests change single fields (a wrong password, an unused port, a short time-out).
struct ConnectionSettings {
    std::string host;
    unsigned port = 3306;
    std::string database;
    std::string user;
    std::string password;
    DatabaseTls tls = DatabaseTls::Off;
    DatabaseSession session = DatabaseSession::Kept;
    // The authorities (PEM) a verified server certificate must come from; empty: the system's.
    std::string caFile;
    // Bound every wait on the network so a dead link fails instead of hanging the agent.
    std::chrono::seconds connectTimeout{10};
    std::chrono::seconds readTimeout{30};
    std::chrono::seconds writeTimeout{30};

    // The deployment values of this build.
    static ConnectionSettings FromDeployment();
};
