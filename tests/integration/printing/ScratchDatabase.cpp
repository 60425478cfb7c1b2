/*
 * Sets up and tears down a MariaDB database of its own for the printing tests. The constructor
 * creates a uniquely named database, a printer table keyed by GUID, and a jobs table whose columns
 * the caller supplies. It also creates one login under both host names and gives it row privileges
 * on the two tables. Settings points the deployment's connection at that database and login;
 * Grant, Revoke and SetLocked change both host accounts together; the destructor drops the users
 * and the database.
 */
#include "ScratchDatabase.h"

#include "support/RunUnique.h"

#include <atomic>

namespace {

// TCP clients from 127.0.0.1 are known as user@localhost to the local MariaDB: both are made.
constexpr const char* kHosts[] = {"localhost", "127.0.0.1"};

} // namespace

ScratchDatabase::ScratchDatabase(const std::string& socket, const std::string& jobsColumns) {
    static std::atomic<int> made{0};
    // The atomic counter tells apart instances that get the same RunUnique part, even across
    // threads; the second instance made ends in "_2".
    const std::string suffix =
        std::to_string(RunUnique() % 1000000000) + "_" + std::to_string(++made);
    m_database = "agente_teste_" + suffix;
    m_user = "agente_t" + suffix;
    m_password = "senha-" + suffix;
    m_admin = ServerSide::Administrator(socket);
    m_admin->exec("CREATE DATABASE `" + m_database +
                  "` CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci");
    m_server = ServerSide::Administrator(socket, m_database);
    m_server->exec("CREATE TABLE impressoras_remotas (GUID VARCHAR(38) NOT NULL, "
                   "CNPJ VARCHAR(14) NOT NULL, COMPUTADOR VARCHAR(64) NOT NULL, "
                   "IMPRESSORA VARCHAR(255) NOT NULL DEFAULT '', PRIMARY KEY (GUID))");
    // The caller's column text is spliced in as given, so the caller decides the jobs table's
    // columns and keys.
    m_server->exec("CREATE TABLE impressoes_remotas (" + jobsColumns + ")");
    for (const char* host : kHosts) {
        m_admin->exec("CREATE USER " + account(host) + " IDENTIFIED BY '" + m_password + "'");
    }
    for (const char* table : {"impressoras_remotas", "impressoes_remotas"}) {
        // Only row operations are granted, so the login cannot change the tables' structure.
        Grant("SELECT, INSERT, UPDATE, DELETE", table);
    }
}

ScratchDatabase::~ScratchDatabase() {
    try {
        for (const char* host : kHosts) {
            m_admin->exec("DROP USER IF EXISTS " + account(host));
        }
        // The administrator session opened on the test database is released before that database
        // is dropped.
        m_server.reset();
        m_admin->exec("DROP DATABASE IF EXISTS `" + m_database + "`");
    } catch (...) {
        // Left behind on a server that went away; each run's names are its own.
    }
}

// Only the database, user and password differ from the deployment's settings.
ConnectionSettings ScratchDatabase::Settings() const {
    ConnectionSettings settings = ConnectionSettings::FromDeployment();
    settings.database = m_database;
    settings.user = m_user;
    settings.password = m_password;
    return settings;
}

void ScratchDatabase::Revoke(const std::string& privilege, const std::string& table) {
    for (const char* host : kHosts) {
        m_admin->exec("REVOKE " + privilege + " ON `" + m_database + "`." + table + " FROM " +
                      account(host));
    }
}

void ScratchDatabase::Grant(const std::string& privilege, const std::string& table) {
    for (const char* host : kHosts) {
        m_admin->exec("GRANT " + privilege + " ON `" + m_database + "`." + table + " TO " +
                      account(host));
    }
}

void ScratchDatabase::SetLocked(bool locked) {
    for (const char* host : kHosts) {
        m_admin->exec("ALTER USER " + account(host) +
                      (locked ? " ACCOUNT LOCK" : " ACCOUNT UNLOCK"));
    }
}

std::string ScratchDatabase::account(const char* host) const {
    return "'" + m_user + "'@'" + host + "'";
}
