#include "ServerTls.h"

#include <stdexcept>

// The Windows test build has no TLS server library: the HTTPS cases run in the Linux build.
ServerTls::ServerTls(const std::filesystem::path&, const std::filesystem::path&) {
    throw std::runtime_error("loopback server: no TLS server library in this build");
}

ServerTls::~ServerTls() = default;

std::unique_ptr<ServerTlsSession> ServerTls::Accept(const LoopbackSocket&) {
    return nullptr;
}
