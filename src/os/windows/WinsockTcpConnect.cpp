/*
 * Tells whether a TCP connection to an IPv4 address and port can be set up within a time limit,
 * without sending anything. The socket is made non-blocking and connect is started. select then
 * waits up to the limit for the write set (connected) or the exception set (refused), and SO_ERROR
 * confirms the result. Every failure gives false, and the Socket wrapper closes the socket on each
 * return.
 */
#include "os/TcpConnect.h"

#include <cstdint>
#include <winsock2.h>
#include <ws2tcpip.h>

namespace {

// Winsock is started once for the process and left running.
bool WinsockStarted() {
    // A function-local static is initialized once, even across threads; a failed start is kept and
    // never retried.
    static const bool started = [] {
        WSADATA data{};
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return started;
}

class Socket {
public:
    Socket() : m_socket(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP)) {}
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    ~Socket() {
        if (m_socket != INVALID_SOCKET) {
            closesocket(m_socket);
        }
    }
    SOCKET get() const { return m_socket; }

private:
    SOCKET m_socket;
};

} // namespace

bool TcpConnectsWithin(const std::string& ipv4, unsigned port,
                       std::chrono::milliseconds limit) noexcept {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    // Port 0 and ports above 65535 are refused here, even though the value was already cut to 16
    // bits above.
    if (port == 0 || port > 65535 || !WinsockStarted() ||
        inet_pton(AF_INET, ipv4.c_str(), &address.sin_addr) != 1) {
        return false;
    }
    Socket socket;
    u_long nonBlocking = 1;
    if (socket.get() == INVALID_SOCKET || ioctlsocket(socket.get(), FIONBIO, &nonBlocking) != 0) {
        return false;
    }
    if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        return true;
    }
    if (WSAGetLastError() != WSAEWOULDBLOCK) {
        return false;
    }
    // A refused connection shows in the exception set, an established one in the write set.
    fd_set writable;
    fd_set failed;
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    FD_SET(socket.get(), &writable);
    FD_SET(socket.get(), &failed);
    // A negative limit becomes 0, so select only polls. For example, 2500 ms gives 2 seconds and
    // 500000 microseconds.
    const long long ms = limit.count() < 0 ? 0 : limit.count();
    timeval wait{static_cast<long>(ms / 1000), static_cast<long>((ms % 1000) * 1000)};
    // select gives 0 on timeout and a negative value on error; both count as no connection.
    if (select(0, nullptr, &writable, &failed, &wait) <= 0 || FD_ISSET(socket.get(), &failed)) {
        return false;
    }
    // A writable socket can still hold a connection error, so SO_ERROR decides.
    int error = 0;
    int size = sizeof error;
    if (getsockopt(socket.get(), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &size) !=
        0) {
        return false;
    }
    return error == 0;
}
