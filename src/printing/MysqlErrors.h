#pragma once

#include <string>

// Raises the typed error for a client library error number and its message.
// During the session's opening every error is a ConnectionFailedError.
[[noreturn]] void ThrowMysqlError(unsigned code, const std::string& message, bool connecting);

// Whether the error number means the session itself is gone.
bool IsConnectionLost(unsigned code) noexcept;

// Whether the error number means the server could not be reached or talked to at all (not
// started, not listening yet, too busy, the network or its name service not up, the session
// dropped), as opposed to a server that answered and refused (a login, a database, a statement,
// a certificate).
bool IsOutOfReach(unsigned code) noexcept;
