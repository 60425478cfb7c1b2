#pragma once

#include "printing/database/ConnectionSettings.h"
#include "printing/database/DatabaseConnection.h"
#include "printing/database/DatabaseQuery.h"

// The agent's objects on the remote database: the one connection and its three query objects,
// created closed and holding their statements (db_aux starts with the jobs' clearing statement;
// each command sets its own text before running it).
struct RemotePrintStore {
    explicit RemotePrintStore(ConnectionSettings settings = ConnectionSettings::FromDeployment());

    // Opens the connection and runs one of the per-computer SELECTs afresh on query, for this
    // company and computer; the query then stands on the first row.
    void OpenForComputer(DatabaseQuery& query, const std::string& cnpj,
                         const std::string& computador);

    // Opens the connection and tells whether statement 2 finds a pending job for this company and
    // computer, asked with one indexed read (DatabaseQuery::FindsRows) instead of the cursor,
    // whose temporary table holds every column of the jobs. A session left open but found dead
    // is reopened once.
    bool HasPendingJobs(const std::string& cnpj, const std::string& computador);
    // The same check on the session left open, which it does not reopen: a session that died
    // meanwhile raises ConnectionLostError.
    bool HasPendingJobsOnOpenSession(const std::string& cnpj, const std::string& computador);

    DatabaseConnection DBConexaoServidorMobile;
    DatabaseQuery db_busca_impressao;
    DatabaseQuery db_impressoras;
    DatabaseQuery db_aux;
};
