/*
 * Implements LoopbackSocket on Winsock. SOCKET values are kept in the intptr_t handle field, and
 * NewSocket starts Winsock when the first socket is made. Invalid sockets become kNone, so
 * operator bool reports a failed create or accept.
 */
#include "LoopbackSocket.h"

#include <stdexcept>
#include <winsock2.h>

namespace {

sockaddr_in Loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<u_short>(port));
    return address;
}

// Winsock is started once for the process and left running.
std::intptr_t NewSocket() {
    // The static local is initialized once and thread-safely; if startup fails, every later
    // NewSocket gives -1 without retrying.
    static const bool started = [] {
        WSADATA data{};
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return started ? static_cast<std::intptr_t>(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP)) : -1;
}

SOCKET Handle(std::intptr_t handle) {
    return static_cast<SOCKET>(handle);
}

} // namespace

LoopbackSocket::~LoopbackSocket() {
    if (m_handle != kNone) {
        closesocket(Handle(m_handle));
    }
}

LoopbackSocket LoopbackSocket::Bound(int& port) {
    LoopbackSocket socket(NewSocket());
    sockaddr_in address = Loopback(0);
    // Winsock's getsockname takes an int length, where POSIX takes socklen_t.
    int length = sizeof address;
    if (!socket ||
        ::bind(Handle(socket.m_handle), reinterpret_cast<sockaddr*>(&address), sizeof address) !=
            0 ||
        ::getsockname(Handle(socket.m_handle), reinterpret_cast<sockaddr*>(&address), &length) !=
            0) {
        throw std::runtime_error("loopback socket: cannot bind");
    }
    port = ntohs(address.sin_port);
    return socket;
}

LoopbackSocket LoopbackSocket::ConnectedTo(int port) {
    LoopbackSocket socket(NewSocket());
    const sockaddr_in address = Loopback(port);
    if (socket && ::connect(Handle(socket.m_handle), reinterpret_cast<const sockaddr*>(&address),
                            sizeof address) == 0) {
        return socket;
    }
    return LoopbackSocket();
}

void LoopbackSocket::Listen(int backlog) {
    if (::listen(Handle(m_handle), backlog) != 0) {
        throw std::runtime_error("loopback socket: cannot listen");
    }
}

LoopbackSocket LoopbackSocket::Accept() const {
    const SOCKET accepted = ::accept(Handle(m_handle), nullptr, nullptr);
    // INVALID_SOCKET is mapped to kNone explicitly, so a failed accept gives an empty socket.
    return LoopbackSocket(accepted == INVALID_SOCKET ? kNone
                                                     : static_cast<std::intptr_t>(accepted));
}

int LoopbackSocket::Receive(char* buffer, int size) const {
    return ::recv(Handle(m_handle), buffer, size, 0);
}

int LoopbackSocket::Send(const char* data, int size) const {
    // Windows has no SIGPIPE, so no flag is needed for a peer that has gone.
    return ::send(Handle(m_handle), data, size, 0);
}

void LoopbackSocket::SetReceiveTimeout(std::chrono::seconds limit) const {
    // Winsock takes the timeout as DWORD milliseconds, so 10 seconds becomes 10000; setsockopt
    // wants it passed as a char pointer.
    const DWORD milliseconds = static_cast<DWORD>(limit.count() * 1000);
    ::setsockopt(Handle(m_handle), SOL_SOCKET, SO_RCVTIMEO,
                 reinterpret_cast<const char*>(&milliseconds), sizeof milliseconds);
}
