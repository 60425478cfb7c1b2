#pragma once

#include "ServerSide.h"
#include "printing/database/ConnectionSettings.h"

#include <memory>
#include <string>

// A database and a user of a test's own on the local MariaDB, made through its administrator and
// dropped again at the end. It holds impressoras_remotas as dev/schema.sql has it and an
// impressoes_remotas of the test's design; the user may SELECT, INSERT, UPDATE and DELETE on both
// tables, granted table by table, so that a privilege taken away or given back counts from the
// next statement on.
class ScratchDatabase {
public:
    // socket: dev/mariadb.sh's unix socket; jobsColumns: the column and key definitions of
    // impressoes_remotas, between its parentheses.
    ScratchDatabase(const std::string& socket, const std::string& jobsColumns);
    ~ScratchDatabase();
    ScratchDatabase(const ScratchDatabase&) = delete;
    ScratchDatabase& operator=(const ScratchDatabase&) = delete;

    // The agent's settings, pointed at this database as its user.
    ConnectionSettings Settings() const;
    // The administrator's session in this database.
    ServerSide& Server() { return *m_server; }

    void Revoke(const std::string& privilege, const std::string& table);
    void Grant(const std::string& privilege, const std::string& table);
    // An account locked refuses every login, as one an administrator disabled.
    void SetLocked(bool locked);

private:
    std::string account(const char* host) const;

    std::string m_database;
    std::string m_user;
    std::string m_password;
    std::unique_ptr<ServerSide> m_admin;
    std::unique_ptr<ServerSide> m_server;
};
