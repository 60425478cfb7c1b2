#pragma once

#include <string>

// Raises the typed error for a client library error number and its message.
// During the session's opening every error is a ConnectionFailedError.
[[noreturn]] void ThrowMysqlError(unsigned code, const std::string& message, bool connecting);

// Whether the error number means the session itself is gone, or its server is not fit to serve
// it (a cluster node outside the primary component): either way a fresh session is needed.
bool IsConnectionLost(unsigned code) noexcept;

// Whether the error number means the statement lost a conflict with another one and was rolled
// back as a whole, so that running it again is safe and may succeed: a deadlock, a lock wait
// that timed out, or a cluster's certification conflict with a change made on another node
// (which a Galera node reports as a deadlock).
bool IsTransientConflict(unsigned code) noexcept;

// How many times a statement that lost such a conflict is run again at once before its error
// counts.
inline constexpr int kConflictRetries = 3;
