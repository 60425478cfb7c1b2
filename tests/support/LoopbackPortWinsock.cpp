#include "support/LoopbackPort.h"

#include <stdexcept>
#include <winsock2.h>

LoopbackPort::LoopbackPort(bool listening, int backlog) : m_socket(INVALID_SOCKET) {
    // WSAStartup runs once per process, on the first construction, and is never retried; if it
    // failed, the socket stays INVALID_SOCKET and every constructor throws.
    static const bool started = [] {
        WSADATA data{};
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    if (started) {
        m_socket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    }
    const SOCKET socket = m_socket;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int size = sizeof address;
    if (socket == INVALID_SOCKET ||
        ::bind(socket, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &size) != 0 ||
        (listening && ::listen(socket, backlog) != 0)) {
        if (socket != INVALID_SOCKET) {
            closesocket(socket);
        }
        throw std::runtime_error("cannot open a loopback socket");
    }
    m_port = ntohs(address.sin_port);
}

LoopbackPort::~LoopbackPort() {
    closesocket(m_socket);
}
