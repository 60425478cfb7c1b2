#pragma once

#include <stdexcept>
#include <string>

// A failure of the remote database. The text is the one the operator reads: the server's or the
// client library's own message. The code is the library's error number (0 for our own checks).
class DatabaseError : public std::runtime_error {
public:
    DatabaseError(const std::string& message, unsigned code)
        : std::runtime_error(message), m_code(code) {}

    unsigned code() const noexcept { return m_code; }

private:
    unsigned m_code;
};

// The session could not be opened: server unreachable, login refused, unknown database.
class ConnectionFailedError : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};

// An open session broke: the server went away, restarted or killed the connection.
class ConnectionLostError : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};

// A change to the current row found no row with its key: the row was deleted on the server since
// it was read.
class RowGoneError : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};

// The server answered and refused the statement (unknown table, syntax, constraint, rights).
class StatementRejectedError : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};
