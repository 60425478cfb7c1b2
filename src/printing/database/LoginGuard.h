#pragma once

#include "printing/database/ConnectionSettings.h"

struct st_mysql;

// Keeps the database login from anyone the TLS mode does not vouch for, on a session not yet
// connected.
// - The client library may answer only login methods that never hand the password over where
//   the mode does not prove whom it talks to: never the clear-text one (nor PAM's dialog); under
//   REQUIRED, whose peer may be anyone with a certificate, only challenge-response methods.
// - Under REQUIRED and VERIFY_CA the library would log in without TLS when the server's greeting
//   offers none. The agent's own first login step then runs instead of the library's: it sends
//   nothing unless the greeting offers TLS, and only the user name once the library has
//   encrypted the session (and, under VERIFY_CA, verified the certificate in that handshake). It
//   answers the server's mysql_native_password challenge itself, inside the session; any other
//   method the server names is left to the library among the allowed ones. A greeting that
//   cannot name methods at all is refused: the library would answer it in the clear.
void GuardLogin(st_mysql* session, DatabaseTls tls);
