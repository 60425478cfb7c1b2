/*
 * Holds the agent's connection to the remote database and its three query objects, and runs the
 * lookups made for one company and computer. OpenForComputer reruns a cursor query from scratch,
 * while the two pending-job checks go through FindsRows, and only HasPendingJobs tolerates a dead
 * kept session.
 */
#include "printing/RemotePrintStore.h"

#include "printing/RemoteStatements.h"
#include "printing/database/DatabaseErrors.h"

// Each query object is built on the connection initialised just before it, which works because the
// header declares the connection before the queries.
RemotePrintStore::RemotePrintStore(ConnectionSettings settings)
    : DBConexaoServidorMobile(std::move(settings)),
      db_busca_impressao(DBConexaoServidorMobile, remote_statements::kBuscaImpressao),
      db_impressoras(DBConexaoServidorMobile, remote_statements::kImpressoras),
      db_aux(DBConexaoServidorMobile, remote_statements::kApagarImpressoes) {}

void RemotePrintStore::OpenForComputer(DatabaseQuery& query, const std::string& cnpj,
                                       const std::string& computador) {
    DBConexaoServidorMobile.Open();
    // Closing first makes the new parameters take effect, since Open does nothing on a query that
    // is already active.
    query.Close();
    query.ParamByName("CNPJ") = cnpj;
    query.ParamByName("COMPUTADOR") = computador;
    query.Open();
}

bool RemotePrintStore::HasPendingJobs(const std::string& cnpj, const std::string& computador) {
    // Records whether a session was open before this call, since only such a session can be stale
    // and worth one retry.
    const bool reused = DBConexaoServidorMobile.Connected();
    db_busca_impressao.ParamByName("CNPJ") = cnpj;
    db_busca_impressao.ParamByName("COMPUTADOR") = computador;
    try {
        return db_busca_impressao.FindsRows();
    } catch (const ConnectionLostError&) {
        // Reading changes nothing: a session that died while it was left open is replaced.
        if (!reused) {
            throw;
        }
    }
    return db_busca_impressao.FindsRows();
}

bool RemotePrintStore::HasPendingJobsOnOpenSession(const std::string& cnpj,
                                                   const std::string& computador) {
    db_busca_impressao.ParamByName("CNPJ") = cnpj;
    db_busca_impressao.ParamByName("COMPUTADOR") = computador;
    return db_busca_impressao.FindsRows();
}
