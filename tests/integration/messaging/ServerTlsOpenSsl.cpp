#include "ServerTls.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <pthread.h>
#include <signal.h>
#include <stdexcept>

namespace {

SSL_CTX* Context(void* context) {
    return static_cast<SSL_CTX*>(context);
}

class OpenSslSession : public ServerTlsSession {
public:
    explicit OpenSslSession(SSL* ssl) : m_ssl(ssl) {}
    OpenSslSession(const OpenSslSession&) = delete;
    OpenSslSession& operator=(const OpenSslSession&) = delete;
    ~OpenSslSession() override { SSL_free(m_ssl); }

    int Read(char* buffer, int size) override { return SSL_read(m_ssl, buffer, size); }
    int Write(const char* data, int size) override { return SSL_write(m_ssl, data, size); }
    void Shutdown() override { SSL_shutdown(m_ssl); }

private:
    SSL* m_ssl;
};

} // namespace

ServerTls::ServerTls(const std::filesystem::path& certificateFile,
                     const std::filesystem::path& keyFile)
    : m_context(SSL_CTX_new(TLS_server_method())) {
    if (m_context == nullptr ||
        SSL_CTX_use_certificate_file(Context(m_context), certificateFile.c_str(),
                                     SSL_FILETYPE_PEM) != 1 ||
        SSL_CTX_use_PrivateKey_file(Context(m_context), keyFile.c_str(), SSL_FILETYPE_PEM) != 1) {
        SSL_CTX_free(Context(m_context));
        throw std::runtime_error("loopback server: cannot load the certificate and key");
    }
}

ServerTls::~ServerTls() {
    SSL_CTX_free(Context(m_context));
}

std::unique_ptr<ServerTlsSession> ServerTls::Accept(const LoopbackSocket& connection) {
    // OpenSSL writes to the socket with write(), which raises SIGPIPE once the client has closed
    // its end: a client that gives up on the certificate early (without a trust store it does so
    // before the server's first flight is out) would kill the whole test process. Blocked in the
    // serving thread alone, the write fails with EPIPE instead, and a SIGPIPE of the client under
    // test still shows.
    sigset_t brokenPipe;
    sigemptyset(&brokenPipe);
    sigaddset(&brokenPipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &brokenPipe, nullptr);

    SSL* ssl = SSL_new(Context(m_context));
    if (ssl == nullptr) {
        ERR_clear_error();
        return nullptr;
    }
    auto session = std::make_unique<OpenSslSession>(ssl);
    if (SSL_set_fd(ssl, static_cast<int>(connection.Native())) != 1 || SSL_accept(ssl) != 1) {
        ERR_clear_error();
        return nullptr;
    }
    return session;
}
