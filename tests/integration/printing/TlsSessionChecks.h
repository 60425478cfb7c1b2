#pragma once

#include "printing/database/DatabaseConnection.h"
#include "printing/database/DatabaseErrors.h"
#include "printing/database/DatabaseQuery.h"

#include <gmock/gmock.h>
#include <string>

// The cipher the server sees on this session, read through the session itself.
inline std::string ServerSideCipher(DatabaseConnection& connection) {
    DatabaseQuery query(connection, "SELECT VARIABLE_VALUE AS CIFRA FROM "
                                    "information_schema.SESSION_STATUS WHERE "
                                    "VARIABLE_NAME = 'SSL_CIPHER'");
    query.Open();
    return query.Eof() ? "(no row)" : query.FieldByName("CIFRA").AsString();
}

// Opening the connection is refused with a message that holds failure, and it stays closed.
inline void ExpectRefused(DatabaseConnection& connection, const char* failure) {
    try {
        connection.Open();
        ADD_FAILURE() << "the session opened, with cipher '" << connection.TlsCipher() << "'";
    } catch (const ConnectionFailedError& error) {
        EXPECT_THAT(error.what(), testing::HasSubstr(failure));
    }
    EXPECT_FALSE(connection.Connected());
}
