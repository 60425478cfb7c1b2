#pragma once

#include "LoopbackSocket.h"

#include <filesystem>
#include <memory>

// One TLS session on the server's side of an accepted connection.
class ServerTlsSession {
public:
    virtual ~ServerTlsSession() = default;
    // As LoopbackSocket's Receive and Send, through TLS.
    virtual int Read(char* buffer, int size) = 0;
    virtual int Write(const char* data, int size) = 0;
    // Sends the closing alert.
    virtual void Shutdown() = 0;
};

// The test servers' TLS identity: a certificate and its key, PEM files. Only the Linux build has
// a TLS server library (OpenSSL); elsewhere the constructor throws.
class ServerTls {
public:
    ServerTls(const std::filesystem::path& certificateFile, const std::filesystem::path& keyFile);
    ServerTls(const ServerTls&) = delete;
    ServerTls& operator=(const ServerTls&) = delete;
    ~ServerTls();

    // The session over connection once its handshake has completed, or nothing when it failed.
    std::unique_ptr<ServerTlsSession> Accept(const LoopbackSocket& connection);

private:
    void* m_context = nullptr; // the library's context, kept out of this header
};
