#pragma once

#include <chrono>
#include <cstdint>
#include <utility>

// A TCP socket on the loopback interface for the tests' servers, closed with the object. Built for
// Linux and for Windows (one source file each).
class LoopbackSocket {
public:
    LoopbackSocket() = default;
    LoopbackSocket(LoopbackSocket&& other) noexcept
        : m_handle(std::exchange(other.m_handle, kNone)) {}
    LoopbackSocket& operator=(LoopbackSocket&& other) noexcept {
        std::swap(m_handle, other.m_handle);
        return *this;
    }
    LoopbackSocket(const LoopbackSocket&) = delete;
    LoopbackSocket& operator=(const LoopbackSocket&) = delete;
    ~LoopbackSocket();

    // A socket bound to 127.0.0.1 at a port the system picks, which it gives; throws on failure.
    static LoopbackSocket Bound(int& port);
    // A connection to 127.0.0.1:port, or an empty socket when it cannot be made.
    static LoopbackSocket ConnectedTo(int port);

    void Listen(int backlog); // throws on failure
    // The next connection, waiting for it; an empty socket on failure.
    LoopbackSocket Accept() const;
    // Bytes received (0 at the end of the stream, negative on an error or time-out).
    int Receive(char* buffer, int size) const;
    // Bytes sent, negative on an error; a peer that has gone raises no signal.
    int Send(const char* data, int size) const;
    void SetReceiveTimeout(std::chrono::seconds limit) const;

    explicit operator bool() const { return m_handle != kNone; }
    // The system's handle, for a TLS library.
    std::intptr_t Native() const { return m_handle; }

private:
    static constexpr std::intptr_t kNone = -1;
    explicit LoopbackSocket(std::intptr_t handle) : m_handle(handle) {}

    std::intptr_t m_handle = kNone;
};
