#pragma once

#include "printing/database/ConnectionSettings.h"

struct st_mysql;

// Asks the client library for the TLS the settings name, on a session not yet connected. The
// verified modes give it the authorities (the settings' file, or the system's) before the
// handshake, which then fails on a certificate that does not come from one of them;
// VERIFY_IDENTITY also has the library match the certificate's names against the host. Throws
// ConnectionFailedError when a verified mode has no authorities to go by.
void RequestTls(st_mysql* session, const ConnectionSettings& settings);
