#pragma once

#include "printing/database/ConnectionSettings.h"
#include "support/TemporaryDirectory.h"

#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>

// A MariaDB server of the test's own, for what the shared one cannot be at the same time (without
// TLS, or with another certificate): an empty data folder in a temporary folder, on 127.0.0.1 at a
// free port, without accounts (any login is let in), and the database the agent names. Started by
// the constructor, which throws when it cannot; killed by the destructor.
class PrivateMariadb {
public:
    struct Certificate {
        std::filesystem::path chain; // the server's certificate, then any intermediate authority
        std::filesystem::path key;
    };

    // Without a certificate the server offers no TLS.
    explicit PrivateMariadb(std::optional<Certificate> certificate);
    PrivateMariadb(const PrivateMariadb&) = delete;
    PrivateMariadb& operator=(const PrivateMariadb&) = delete;
    ~PrivateMariadb();

    // Why no such server can be started here (no mariadbd), or nothing.
    static std::optional<std::string> Unavailable();

    // The agent's settings for this server, with the TLS mode and authorities given.
    ConnectionSettings Settings(DatabaseTls tls, const std::string& caFile) const;
    // The server's unix socket, where its administrator logs in without TLS.
    std::string Socket() const;
    // The server presents this certificate to the next sessions, as after a renewal (FLUSH SSL).
    // Only for a server started with one.
    void ReplaceCertificate(const Certificate& certificate);

private:
    bool start(bool withCertificate);
    // The server's own copy of its certificate, which a replacement writes over.
    Certificate ownCertificate() const;
    bool answers() const;
    void stop() noexcept;

    TemporaryDirectory m_folder;
    pid_t m_server = -1;
    unsigned m_port = 0;
};
