#include "printing/database/MysqlErrors.h"

#include "printing/database/DatabaseErrors.h"

#include <errmsg.h>
#include <mysqld_error.h>

bool IsConnectionLost(unsigned code) noexcept {
    switch (code) {
    case CR_SERVER_GONE_ERROR:
    case CR_SERVER_LOST:
    case CR_SERVER_LOST_EXTENDED:
    case CR_CONNECTION_ERROR:
    case CR_CONN_HOST_ERROR:
    case ER_SERVER_SHUTDOWN:
    case ER_CONNECTION_KILLED:
    case ER_NET_READ_ERROR:
    case ER_NET_READ_INTERRUPTED:
    case ER_NET_ERROR_ON_WRITE:
    case ER_NET_WRITE_INTERRUPTED:
    // On an established TLS session the library reports a vanished peer as a TLS failure
    // ("unexpected eof while reading"); a handshake's failure never comes here.
    case CR_SSL_CONNECTION_ERROR:
    // A Galera node that left the primary component, or has not joined it yet, refuses every
    // statement ("WSREP has not yet prepared node for application use"); behind a load balancer
    // a fresh session reaches a node that serves.
    case ER_UNKNOWN_COM_ERROR:
        return true;
    default:
        return false;
    }
}

bool IsTransientConflict(unsigned code) noexcept {
    return code == ER_LOCK_DEADLOCK || code == ER_LOCK_WAIT_TIMEOUT;
}

void ThrowMysqlError(unsigned code, const std::string& message, bool connecting) {
    if (connecting) {
        throw ConnectionFailedError(message, code);
    }
    if (IsConnectionLost(code)) {
        throw ConnectionLostError(message, code);
    }
    // Numbers below the client range come from the server: it read the statement and refused it.
    if (code > 0 && code < CR_MIN_ERROR) {
        throw StatementRejectedError(message, code);
    }
    throw DatabaseError(message, code);
}
