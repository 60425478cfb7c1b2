#include "support/LoopbackPort.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

LoopbackPort::LoopbackPort(bool listening, int backlog)
    : m_socket(static_cast<std::uintptr_t>(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))) {
    const int socket = static_cast<int>(m_socket);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (socket < 0 || ::bind(socket, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &size) != 0 ||
        (listening && ::listen(socket, backlog) != 0)) {
        // A constructor that throws runs no destructor, so the socket is closed here before the
        // throw.
        if (socket >= 0) {
            ::close(socket);
        }
        throw std::runtime_error("cannot open a loopback socket");
    }
    m_port = ntohs(address.sin_port);
}

LoopbackPort::~LoopbackPort() {
    ::close(static_cast<int>(m_socket));
}
