#pragma once

#include "printing/database/ConnectionSettings.h"

#include <memory>
#include <string>
#include <vector>

struct st_mysql;

// What runs statements on the session: they belong to it, so it is closed before the session ends.
class SessionDependent {
public:
    virtual void Close() noexcept = 0;

protected:
    SessionDependent() = default;
    SessionDependent(const SessionDependent&) = default;
    SessionDependent& operator=(const SessionDependent&) = default;
    ~SessionDependent() = default;
};

// The one session with the remote database. Open is a no-op while open; Close ends the session and
// closes every query object using it. Any failure of the session or of a query on it closes both,
// so the next operation connects afresh even when the server went away or restarted.
class DatabaseConnection {
public:
    explicit DatabaseConnection(ConnectionSettings settings);
    DatabaseConnection(const DatabaseConnection&) = delete;
    DatabaseConnection& operator=(const DatabaseConnection&) = delete;
    ~DatabaseConnection();

    void Open();
    void Close() noexcept;
    bool Connected() const noexcept { return m_session != nullptr; }
    // The server's number for the open session (its process list, KILL); 0 when closed.
    unsigned long SessionId() const noexcept;

    // Runs a query through the text protocol (one round trip, nothing prepared on the server) on
    // the open session and tells whether it returned a row. A failure closes the session.
    bool ReturnsRows(const std::string& sql);
    // The value as an SQL string literal, escaped for the open session's character set.
    std::string QuotedText(const std::string& value) const;

    // The TLS cipher of the open session as the client library negotiated it; empty in the clear
    // or when closed.
    std::string TlsCipher() const;

    const ConnectionSettings& settings() const noexcept { return m_settings; }

    // The client library's session, for the statements run on it; null when closed.
    st_mysql* Session() const noexcept { return m_session.get(); }
    // Closes dependent with the session, until it is detached.
    void Attach(SessionDependent& dependent);
    void Detach(SessionDependent& dependent) noexcept;

private:
    struct SessionCloser {
        void operator()(st_mysql* session) const noexcept;
    };

    ConnectionSettings m_settings;
    std::unique_ptr<st_mysql, SessionCloser> m_session;
    std::vector<SessionDependent*> m_dependents;
};
