/*
 * Checks TCP reachability with a non-blocking socket. connect either succeeds at once or starts
 * the handshake, poll waits up to a deadline for the socket to become writable, and SO_ERROR then
 * tells how the handshake ended. UniqueFd closes the socket on every return.
 */
#include "os/TcpConnect.h"
#include "os/linux/UniqueFd.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdint>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

bool TcpConnectsWithin(const std::string& ipv4, unsigned port,
                       std::chrono::milliseconds limit) noexcept {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    // The range check catches ports that htons would have wrapped, for example 65536 turning into
    // 0. inet_pton returns 1 only for a valid dotted IPv4 literal.
    if (port == 0 || port > 65535 || ::inet_pton(AF_INET, ipv4.c_str(), &address.sin_addr) != 1) {
        return false;
    }
    UniqueFd socket(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!socket) {
        return false;
    }
    if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        return true;
    }
    if (errno != EINPROGRESS) {
        return false;
    }
    // Wait for the handshake to finish, restarting after signals with what is left of the limit.
    using Clock = std::chrono::steady_clock;
    // A fixed deadline keeps retries after EINTR within the limit. With 500 ms and a signal at 200
    // ms, the next poll waits about 300 ms.
    const Clock::time_point deadline = Clock::now() + limit;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            return false;
        }
        pollfd waiting{socket.get(), POLLOUT, 0};
        const int ready = ::poll(&waiting, 1, static_cast<int>(left.count()));
        // Writability only means the handshake ended, whether it succeeded or not.
        if (ready > 0) {
            break;
        }
        if (ready == 0 || errno != EINTR) {
            return false;
        }
    }
    int error = 0;
    socklen_t size = sizeof error;
    // SO_ERROR holds the handshake's result, for example ECONNREFUSED, and 0 on success.
    if (::getsockopt(socket.get(), SOL_SOCKET, SO_ERROR, &error, &size) != 0) {
        return false;
    }
    return error == 0;
}
