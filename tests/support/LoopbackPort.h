#pragma once

#include <cstdint>

// A TCP port on 127.0.0.1 that the system picked, held open for the object's lifetime. Listening,
// it takes connections into its backlog without anyone accepting them; not listening, connections
// to it are refused. Built for Linux and for Windows (one source file each).
class LoopbackPort {
public:
    explicit LoopbackPort(bool listening = true, int backlog = 16);
    LoopbackPort(const LoopbackPort&) = delete;
    LoopbackPort& operator=(const LoopbackPort&) = delete;
    ~LoopbackPort();

    unsigned port() const { return m_port; }

private:
    std::uintptr_t m_socket;
    unsigned m_port = 0;
};
