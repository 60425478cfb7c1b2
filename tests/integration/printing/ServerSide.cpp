/*
 * Opens MariaDB client sessions for the tests and runs SQL on them. Connect sets a 5-second
 * connect timeout, utf8mb4 and the deployment's TLS request, then connects over TCP; Unavailable,
 * the default constructor and Login all use it. Administrator connects separately as root through
 * a unix socket. Each session ends up in m_session, closed by Closer. exec, rows and count run
 * statements, and literal escapes values that insertJob and insertPrinter splice into INSERTs.
 */
#include "ServerSide.h"

#include "printing/database/ConnectionSettings.h"
#include "printing/database/SessionTls.h"

#include <errmsg.h>
#include <mysql.h>
#include <stdexcept>

namespace {

// On failure it returns an empty handle and fills error and message; on success it leaves both
// untouched.
std::unique_ptr<MYSQL, void (*)(MYSQL*)> Connect(const ConnectionSettings& settings,
                                                 unsigned& error, std::string& message) {
    std::unique_ptr<MYSQL, void (*)(MYSQL*)> session(mysql_init(nullptr), mysql_close);
    const unsigned timeout = 5;
    mysql_options(session.get(), MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
    // mysql_real_escape_string in literal escapes by the session's character set, so this setting
    // decides how literal's bytes are quoted.
    mysql_options(session.get(), MYSQL_SET_CHARSET_NAME, "utf8mb4");
    RequestTls(session.get(), settings);
    if (mysql_real_connect(session.get(), settings.host.c_str(), settings.user.c_str(),
                           settings.password.c_str(), settings.database.c_str(), settings.port,
                           nullptr, 0) == nullptr) {
        // The code and text are read before reset, because closing the handle discards them.
        error = mysql_errno(session.get());
        message = mysql_error(session.get());
        session.reset();
    }
    return session;
}

} // namespace

void ServerSide::Closer::operator()(st_mysql* session) const noexcept {
    mysql_close(session);
}

std::optional<std::string> ServerSide::Unavailable() {
    unsigned error = 0;
    std::string message;
    // The probe session is closed as soon as the temporary handle goes out of scope.
    if (Connect(ConnectionSettings::FromDeployment(), error, message)) {
        return std::nullopt;
    }
    // Only an absent server is a reason to skip; a refused login or a missing database is a
    // broken setup and fails the test.
    if (error == CR_CONNECTION_ERROR || error == CR_CONN_HOST_ERROR) {
        return "the local MariaDB is not running (start it with dev/mariadb.sh start): " + message;
    }
    // Other failures report the server as available, so the constructor that follows throws with
    // the real message and the test fails instead of being skipped.
    return std::nullopt;
}

ServerSide::ServerSide() {
    unsigned error = 0;
    std::string message;
    auto session = Connect(ConnectionSettings::FromDeployment(), error, message);
    if (!session) {
        throw std::runtime_error("server side cannot connect: " + message);
    }
    // Ownership moves from the mysql_close-deleter pointer to the Closer-based member, and no
    // session is closed in between.
    m_session.reset(session.release());
}

std::unique_ptr<ServerSide> ServerSide::Login(const ConnectionSettings& settings) {
    unsigned error = 0;
    std::string message;
    auto session = Connect(settings, error, message);
    if (!session) {
        throw std::runtime_error("cannot log in as " + settings.user + ": " + message);
    }
    return std::make_unique<ServerSide>(Adopt{}, session.release());
}

ServerSide::ServerSide(Adopt, st_mysql* session) : m_session(session) {}

ServerSide::~ServerSide() = default;

std::unique_ptr<ServerSide> ServerSide::Administrator(const std::string& socket,
                                                      const std::string& database) {
    std::unique_ptr<MYSQL, void (*)(MYSQL*)> session(mysql_init(nullptr), mysql_close);
    const unsigned timeout = 5;
    mysql_options(session.get(), MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
    mysql_options(session.get(), MYSQL_SET_CHARSET_NAME, "utf8mb4");
    // A null host with a socket path connects through that socket. Root has no password and port 0
    // leaves the port unset. An empty database name selects no default database.
    if (mysql_real_connect(session.get(), nullptr, "root", nullptr,
                           database.empty() ? nullptr : database.c_str(), 0, socket.c_str(),
                           0) == nullptr) {
        throw std::runtime_error("the administrator cannot connect through " + socket + ": " +
                                 mysql_error(session.get()));
    }
    return std::make_unique<ServerSide>(Adopt{}, session.release());
}

// If the query fails, the exception carries only the first 200 characters of the SQL.
void ServerSide::exec(const std::string& sql) {
    if (mysql_real_query(m_session.get(), sql.data(), sql.size()) != 0) {
        throw std::runtime_error("server side: " + std::string(mysql_error(m_session.get())) +
                                 " in " + sql.substr(0, 200));
    }
    // Any result set is fetched and freed, so a SELECT passed here does not leave unread rows that
    // would block the session's next query.
    if (MYSQL_RES* result = mysql_store_result(m_session.get())) {
        mysql_free_result(result);
    }
}

// Statements without a result set give an empty table. Values are copied by their fetched lengths,
// so bytes after an embedded NUL are kept.
std::vector<std::vector<std::optional<std::string>>> ServerSide::rows(const std::string& sql) {
    if (mysql_real_query(m_session.get(), sql.data(), sql.size()) != 0) {
        throw std::runtime_error("server side: " + std::string(mysql_error(m_session.get())));
    }
    std::unique_ptr<MYSQL_RES, void (*)(MYSQL_RES*)> result(mysql_store_result(m_session.get()),
                                                            mysql_free_result);
    std::vector<std::vector<std::optional<std::string>>> table;
    if (!result) {
        return table;
    }
    const unsigned columns = mysql_num_fields(result.get());
    while (MYSQL_ROW row = mysql_fetch_row(result.get())) {
        const unsigned long* lengths = mysql_fetch_lengths(result.get());
        auto& values = table.emplace_back();
        for (unsigned i = 0; i < columns; ++i) {
            if (row[i] == nullptr) {
                values.emplace_back();
            } else {
                values.emplace_back(std::string(row[i], lengths[i]));
            }
        }
    }
    return table;
}

long long ServerSide::count(const std::string& sql) {
    const auto table = rows(sql);
    // This throws if there is no row (out_of_range), if the first value is NULL
    // (bad_optional_access) or if the value is not a number (stoll).
    return std::stoll(table.at(0).at(0).value());
}

std::string ServerSide::literal(const std::optional<std::string>& value) {
    if (!value) {
        return "NULL";
    }
    // The output buffer takes twice the input length plus one, the escape function's worst case.
    // The string is then cut to the returned length. For example, O'Neil (6 bytes) gets a 13-byte
    // buffer and comes back as O\'Neil, 7 bytes.
    std::string escaped(value->size() * 2 + 1, '\0');
    const unsigned long size =
        mysql_real_escape_string(m_session.get(), escaped.data(), value->data(), value->size());
    escaped.resize(size);
    return "'" + escaped + "'";
}

void ServerSide::insertJob(const std::string& table, const std::string& guid,
                           const std::string& cnpj, const std::string& computador,
                           const std::optional<std::string>& arquivo, const std::string& imprimir,
                           const std::string& impressora) {
    // The table name is inserted without escaping, but every value goes through literal, so a
    // missing arquivo becomes SQL NULL.
    exec("INSERT INTO " + table +
         " (GUID, CNPJ, COMPUTADOR, IMPRESSORA, ARQUIVO, IMPRIMIR) VALUES (" + literal(guid) +
         ", " + literal(cnpj) + ", " + literal(computador) + ", " + literal(impressora) + ", " +
         literal(arquivo) + ", " + literal(imprimir) + ")");
}

void ServerSide::insertPrinter(const std::string& guid, const std::string& cnpj,
                               const std::string& computador, const std::string& impressora) {
    exec("INSERT INTO impressoras_remotas (GUID, CNPJ, COMPUTADOR, IMPRESSORA) VALUES (" +
         literal(guid) + ", " + literal(cnpj) + ", " + literal(computador) + ", " +
         literal(impressora) + ")");
}
