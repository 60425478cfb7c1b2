/*
 * Implements LoopbackSocket on POSIX sockets. Each handle is an int file descriptor kept in the
 * intptr_t field and closed by the destructor. Every descriptor is opened close-on-exec, so a
 * child process does not inherit it.
 */
#include "LoopbackSocket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

// Port 0 lets bind pick an ephemeral port; address and port are put in network byte order.
sockaddr_in Loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    return address;
}

} // namespace

LoopbackSocket::~LoopbackSocket() {
    if (m_handle != kNone) {
        ::close(static_cast<int>(m_handle));
    }
}

LoopbackSocket LoopbackSocket::Bound(int& port) {
    LoopbackSocket socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address = Loopback(0);
    socklen_t length = sizeof address;
    // getsockname reads back the port the system chose; on failure the throw destroys the local
    // socket, which closes the descriptor.
    if (!socket ||
        ::bind(static_cast<int>(socket.m_handle), reinterpret_cast<sockaddr*>(&address),
               sizeof address) != 0 ||
        ::getsockname(static_cast<int>(socket.m_handle), reinterpret_cast<sockaddr*>(&address),
                      &length) != 0) {
        throw std::runtime_error("loopback socket: cannot bind");
    }
    port = ntohs(address.sin_port);
    return socket;
}

LoopbackSocket LoopbackSocket::ConnectedTo(int port) {
    LoopbackSocket socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const sockaddr_in address = Loopback(port);
    if (socket && ::connect(static_cast<int>(socket.m_handle),
                            reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        return socket;
    }
    // The failed socket closes with its object, and the caller gets an empty one.
    return LoopbackSocket();
}

void LoopbackSocket::Listen(int backlog) {
    if (::listen(static_cast<int>(m_handle), backlog) != 0) {
        throw std::runtime_error("loopback socket: cannot listen");
    }
}

LoopbackSocket LoopbackSocket::Accept() const {
    // accept4 returns -1 on failure, the same value as kNone, so the result is an empty socket.
    return LoopbackSocket(::accept4(static_cast<int>(m_handle), nullptr, nullptr, SOCK_CLOEXEC));
}

int LoopbackSocket::Receive(char* buffer, int size) const {
    return static_cast<int>(
        ::recv(static_cast<int>(m_handle), buffer, static_cast<std::size_t>(size), 0));
}

int LoopbackSocket::Send(const char* data, int size) const {
    // MSG_NOSIGNAL makes a send to a closed peer fail with EPIPE instead of raising SIGPIPE.
    return static_cast<int>(
        ::send(static_cast<int>(m_handle), data, static_cast<std::size_t>(size), MSG_NOSIGNAL));
}

void LoopbackSocket::SetReceiveTimeout(std::chrono::seconds limit) const {
    // With SO_RCVTIMEO, recv returns -1 once the limit passes with no data; the setsockopt result
    // is ignored.
    timeval value{static_cast<time_t>(limit.count()), 0};
    ::setsockopt(static_cast<int>(m_handle), SOL_SOCKET, SO_RCVTIMEO, &value, sizeof value);
}
