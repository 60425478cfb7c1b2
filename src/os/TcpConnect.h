#pragma once

#include <chrono>
#include <string>

// Whether a TCP connection to the IPv4 address (a literal: no name lookup takes place) and port
// is established within the limit. The connection is closed at once, nothing sent. Never raises.
bool TcpConnectsWithin(const std::string& ipv4, unsigned port,
                       std::chrono::milliseconds limit) noexcept;
