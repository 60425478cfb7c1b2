#pragma once

#include "ServerSide.h"
#include "printing/database/ConnectionSettings.h"

#include <memory>
#include <string>
#include <vector>

// The shared tables set up on the local MariaDB as docs/deployment.md tells an administrator to,
// in a database of the test's own. The guide marks the SQL blocks it means to be run with a line
// "<!-- run by the tests: NAME -->" before the block; they are read from the guide itself, so the
// guide and what is tested cannot drift apart. The statements run as the server's administrator,
// in this database, under names of the test's own: the database, the agent's login and its
// password stand for the guide's impressao_remota, 'agente' and '...'. Beside the agent's login
// it makes one for the business application, with every row privilege on both tables. Everything
// is dropped again at the end.
class GuideDeployment {
public:
    // The statements of the guide's block NAME, as the mariadb client splits them, the guide's
    // names unchanged. Throws when the guide has no such block.
    static std::vector<std::string> GuideStatements(const std::string& block);

    // socket: dev/mariadb.sh's unix socket; statements: what the administrator runs, in order.
    GuideDeployment(const std::string& socket, const std::vector<std::string>& statements);
    ~GuideDeployment();
    GuideDeployment(const GuideDeployment&) = delete;
    GuideDeployment& operator=(const GuideDeployment&) = delete;

    // The agent's settings, pointed at this database as the agent's login.
    ConnectionSettings AgentSettings() const;
    // The business application's settings.
    ConnectionSettings ApplicationSettings() const;
    // The administrator's session in this database.
    ServerSide& Server() { return *m_server; }

private:
    void drop() noexcept;

    std::string m_database;
    std::string m_agent;
    std::string m_application;
    std::string m_password;
    std::unique_ptr<ServerSide> m_admin;
    std::unique_ptr<ServerSide> m_server;
};

// An SQL script split into statements as the mariadb client does: at the delimiter (";" until a
// "DELIMITER" line changes it), not inside quotes; "-- " comments dropped.
std::vector<std::string> SplitSqlScript(const std::string& script);
