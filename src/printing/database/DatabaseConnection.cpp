/*
 * Opens and closes the agent's single MySQL session through the C client library, with bounded
 * network waits, utf8mb4 text and the configured TLS. It turns the library's failures into
 * DatabaseError types whose text the operator can read. Query objects attach themselves so that
 * Close ends their statements before the session. ReturnsRows and QuotedText serve the
 * text-protocol checks that need no prepared statement.
 */
#include "printing/database/DatabaseConnection.h"

#include "printing/database/DatabaseErrors.h"
#include "printing/database/LoginGuard.h"
#include "printing/database/MysqlErrors.h"
#include "printing/database/SessionTls.h"

#include <algorithm>
#include <errmsg.h>
#include <mysql.h>
#include <string>

namespace {

// The library's TLS failures say "SSL" and little more: tell the operator what failed.
constexpr const char* kServerWithoutTls =
    "TLS com o banco de dados: o servidor não oferece conexões criptografadas, que este agente "
    "exige";

// Adds context to TLS and login-plugin failures and keeps the library's message as it is for any
// other code. The first test must come before the second because both share
// CR_SSL_CONNECTION_ERROR.
std::string ConnectFailureMessage(unsigned code, const std::string& message) {
    if (code == CR_SSL_CONNECTION_ERROR &&
        message.find("SSL is required, but the server does not support it") != std::string::npos) {
        return kServerWithoutTls;
    }
    if (code == CR_SSL_CONNECTION_ERROR) {
        return "Falha de TLS na conexão com o banco de dados (certificado do servidor ou "
               "criptografia): " +
               message;
    }
    if (code == CR_PLUGIN_NOT_ALLOWED) {
        return "O servidor do banco de dados pediu um método de login que o agente recusa neste "
               "modo de TLS (a senha iria legível, ou a um servidor não verificado): " +
               message;
    }
    return message;
}

} // namespace

void DatabaseConnection::SessionCloser::operator()(st_mysql* session) const noexcept {
    mysql_close(session);
}

DatabaseConnection::DatabaseConnection(ConnectionSettings settings)
    : m_settings(std::move(settings)) {}

DatabaseConnection::~DatabaseConnection() {
    Close();
}

void DatabaseConnection::Open() {
    // An open session is kept, so calling Open before every operation costs nothing.
    if (m_session) {
        return;
    }
    // The unique_ptr holds the session until the end, so any throw below closes the half-made
    // session through mysql_close and m_session stays null.
    std::unique_ptr<MYSQL, SessionCloser> session(mysql_init(nullptr));
    if (!session) {
        throw DatabaseError("Memória insuficiente para abrir a conexão com o banco de dados", 0);
    }
    // The library takes these options as unsigned seconds.
    const unsigned connectTimeout = static_cast<unsigned>(m_settings.connectTimeout.count());
    const unsigned readTimeout = static_cast<unsigned>(m_settings.readTimeout.count());
    const unsigned writeTimeout = static_cast<unsigned>(m_settings.writeTimeout.count());
    mysql_options(session.get(), MYSQL_OPT_CONNECT_TIMEOUT, &connectTimeout);
    mysql_options(session.get(), MYSQL_OPT_READ_TIMEOUT, &readTimeout);
    mysql_options(session.get(), MYSQL_OPT_WRITE_TIMEOUT, &writeTimeout);
    mysql_options(session.get(), MYSQL_SET_CHARSET_NAME, "utf8mb4");
    RequestTls(session.get(), m_settings);
    GuardLogin(session.get(), m_settings.tls);
    // Found rows, not changed rows: an UPDATE that writes the values a row already has still
    // counts as the one row it reached.
    if (mysql_real_connect(session.get(), m_settings.host.c_str(), m_settings.user.c_str(),
                           m_settings.password.c_str(), m_settings.database.c_str(),
                           m_settings.port, nullptr, CLIENT_FOUND_ROWS) == nullptr) {
        const unsigned code = mysql_errno(session.get());
        ThrowMysqlError(code, ConnectFailureMessage(code, mysql_error(session.get())), true);
    }
    // Whatever the library did with a server that offers no TLS, a session in the clear is not
    // the one that was asked for.
    if (m_settings.tls != DatabaseTls::Off && mysql_get_ssl_cipher(session.get()) == nullptr) {
        throw ConnectionFailedError(kServerWithoutTls, CR_SSL_CONNECTION_ERROR);
    }
    // Only a session that passed every check above becomes the connection's.
    m_session = std::move(session);
}

void DatabaseConnection::Close() noexcept {
    // Statements belong to the session: close them while it still exists.
    for (SessionDependent* dependent : m_dependents) {
        dependent->Close();
    }
    // Resetting an already null session does nothing, so Close may be called twice.
    m_session.reset();
}

bool DatabaseConnection::ReturnsRows(const std::string& sql) {
    if (!m_session) {
        throw DatabaseError("A conexão com o banco de dados não está aberta", 0);
    }
    MYSQL* session = m_session.get();
    struct ResultFreer {
        void operator()(MYSQL_RES* result) const noexcept { mysql_free_result(result); }
    };
    std::unique_ptr<MYSQL_RES, ResultFreer> result;
    if (mysql_real_query(session, sql.data(), sql.size()) == 0) {
        // mysql_store_result brings the whole result to the client, which is at most one row for
        // FindsRows' LIMIT 1.
        result.reset(mysql_store_result(session));
    }
    // A null result with error code 0 means the statement ran but gave no result set, as an UPDATE
    // would, and this is still reported as a failure with code 0.
    if (!result) {
        const unsigned code = mysql_errno(session);
        const std::string message =
            code != 0 ? mysql_error(session) : "A consulta não devolveu um resultado";
        // Closing before throwing keeps the rule that a failed query leaves the session closed, so
        // the next Open reconnects.
        Close();
        ThrowMysqlError(code, message, false);
    }
    return mysql_num_rows(result.get()) > 0;
}

unsigned long DatabaseConnection::SessionId() const noexcept {
    return m_session ? mysql_thread_id(m_session.get()) : 0;
}

std::string DatabaseConnection::TlsCipher() const {
    const char* cipher = m_session ? mysql_get_ssl_cipher(m_session.get()) : nullptr;
    return cipher != nullptr ? cipher : "";
}

std::string DatabaseConnection::QuotedText(const std::string& value) const {
    if (!m_session) {
        throw DatabaseError("A conexão com o banco de dados não está aberta", 0);
    }
    // The library may write two bytes for each input byte plus a terminator, hence 2n+1. For
    // example, a'b (3 bytes) gets 7 bytes of room and comes back as 'a\'b'.
    std::string escaped(value.size() * 2 + 1, '\0');
    const unsigned long length =
        mysql_real_escape_string(m_session.get(), escaped.data(), value.data(), value.size());
    escaped.resize(length);
    return "'" + escaped + "'";
}

void DatabaseConnection::Attach(SessionDependent& dependent) {
    // The pointer is not owned and not checked for duplicates, so the dependent must Detach before
    // it is destroyed, as DatabaseQuery's destructor does.
    m_dependents.push_back(&dependent);
}

void DatabaseConnection::Detach(SessionDependent& dependent) noexcept {
    // Removes every entry for dependent, so one Detach also undoes a double Attach.
    m_dependents.erase(std::remove(m_dependents.begin(), m_dependents.end(), &dependent),
                       m_dependents.end());
}
