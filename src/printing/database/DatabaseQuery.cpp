/*
 * Runs one SQL statement with :NAME parameters as a MySQL prepared statement and exposes its
 * current row as DatabaseField objects. Open executes through a read-only server-side cursor that
 * fetches one row at a time. Next, Insert, Edit, Post, Cancel and Delete walk and change rows, and
 * Post and Delete write through INSERT, UPDATE or DELETE statements built on the single source
 * table and the row's original values. FindsRows and ExecSQL run without a cursor. Every failure
 * closes the connection, which in turn closes each attached query.
 */
#include "printing/database/DatabaseQuery.h"

#include "printing/database/DatabaseConnection.h"
#include "printing/database/DatabaseErrors.h"
#include "printing/database/MysqlErrors.h"
#include "printing/database/RowIdentity.h"
#include "printing/database/SqlNames.h"
#include "printing/database/StatementBinds.h"

#include <algorithm>
#include <charconv>
#include <mysql.h>

namespace {

// Blobs are copied from the row buffer to their file in pieces of this size.
constexpr std::size_t kChunkSize = 1 << 20;

struct StatementCloser {
    void operator()(MYSQL_STMT* statement) const noexcept { mysql_stmt_close(statement); }
};
struct ResultFreer {
    void operator()(MYSQL_RES* result) const noexcept { mysql_free_result(result); }
};
using StatementHandle = std::unique_ptr<MYSQL_STMT, StatementCloser>;
using ResultHandle = std::unique_ptr<MYSQL_RES, ResultFreer>;

// The character-set number the server reports for binary data. It alone tells BLOB from TEXT and
// BINARY from CHAR, which share their type codes.
constexpr unsigned kBinaryCharset = 63;

ColumnKind KindOf(const MYSQL_FIELD& field) {
    switch (field.type) {
    case MYSQL_TYPE_TINY:
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_LONGLONG:
    case MYSQL_TYPE_YEAR:
        return ColumnKind::Integer;
    case MYSQL_TYPE_DOUBLE:
        return ColumnKind::Double;
    case MYSQL_TYPE_FLOAT:
        return ColumnKind::Float;
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL:
        return ColumnKind::Decimal;
    case MYSQL_TYPE_BIT:
        return ColumnKind::Bit;
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_NEWDATE:
    case MYSQL_TYPE_TIME:
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_TIMESTAMP:
        return ColumnKind::Temporal;
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_BLOB:
        // BLOB and TEXT share these type codes, so the character set decides whether the value is
        // kept in the row buffer or read as text.
        return field.charsetnr == kBinaryCharset ? ColumnKind::Blob : ColumnKind::Text;
    case MYSQL_TYPE_VARCHAR:
    case MYSQL_TYPE_VAR_STRING:
    case MYSQL_TYPE_STRING:
    case MYSQL_TYPE_ENUM:
    case MYSQL_TYPE_SET:
        return field.charsetnr == kBinaryCharset ? ColumnKind::BinaryText : ColumnKind::Text;
    default:
        return ColumnKind::Other;
    }
}

// Shortest text that reads back as the same value, in the C locale's form whatever the process's
// locale.
template <typename Number> std::string NumberText(Number value) {
    // Far more room than the shortest text of any double or float needs, so to_chars cannot run
    // out here.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

BoundValue NewValue(const DatabaseField& field) {
    // New values are the agent's own text; the server converts it to the column's type.
    return BoundValue{field.IsNull(), field.AsString(), ColumnKind::BinaryText, false};
}

} // namespace

// The prepared statement of an open query and the buffers its rows are fetched through.
struct DatabaseQuery::Statement {
    // Owns the prepared statement, and resetting it closes the statement together with its cursor.
    StatementHandle handle;
    ResultHandle metadata;
    // Kept as long as the statement because the parameter binds point into it.
    std::unique_ptr<StatementBinds> parameters;
    // One bind per result column, naming the buffers each fetch fills.
    std::vector<MYSQL_BIND> columns;
    // Each fetch fills these three through the column binds: every column's full length, NULL flag
    // and truncation flag.
    std::vector<unsigned long> lengths;
    std::vector<my_bool> nulls;
    std::vector<my_bool> errors;
    // Floating-point columns are fetched as themselves: their text conversion in the client
    // library loses digits.
    std::vector<double> doubles;
    std::vector<float> floats;
};

// Attaches first, so from now on a connection Close also closes this query, and then SetSQL parses
// the statement's :NAME parameters.
DatabaseQuery::DatabaseQuery(DatabaseConnection& connection, std::string sql)
    : m_connection(connection) {
    m_connection.Attach(*this);
    SetSQL(std::move(sql));
}

// Detaching keeps the connection from calling into a destroyed query.
DatabaseQuery::~DatabaseQuery() {
    Close();
    m_connection.Detach(*this);
}

void DatabaseQuery::SetSQL(std::string text) {
    Close();
    m_sql = std::move(text);
    m_params = NamedParameters(m_sql, m_params);
}

// The returned reference stays in the parameter set, so an assignment through it is what the next
// Open, FindsRows or ExecSQL sends.
std::string& DatabaseQuery::ParamByName(std::string_view name) {
    return m_params.Value(name);
}

void DatabaseQuery::Open() {
    // An active query is not rerun, so to run it with new parameters Close it first, as
    // OpenForComputer does.
    if (m_active) {
        return;
    }
    Prepare();
    MYSQL_STMT* statement = m_statement->handle.get();
    // The columns' flags as the statement's preparation describes them: the cursor's result
    // carries no key flags, since the server reads it from a temporary table of its own. Copied
    // now: the client library describes the executed statement in the same memory.
    std::vector<unsigned> preparedFlags;
    // The handle frees this preparation description when the block ends, and only the copied flags
    // outlive it.
    if (const ResultHandle prepared{mysql_stmt_result_metadata(statement)}) {
        const MYSQL_FIELD* columns = mysql_fetch_fields(prepared.get());
        for (unsigned i = 0; i < mysql_num_fields(prepared.get()); ++i) {
            preparedFlags.push_back(columns[i].flags);
        }
    }
    // A read-only server-side cursor handing over one row per fetch: the client holds one
    // document at a time, and other statements may run on the session while the result is open.
    const unsigned long cursor = CURSOR_TYPE_READ_ONLY;
    const unsigned long prefetch = 1;
    if (mysql_stmt_attr_set(statement, STMT_ATTR_CURSOR_TYPE, &cursor) != 0 ||
        mysql_stmt_attr_set(statement, STMT_ATTR_PREFETCH_ROWS, &prefetch) != 0) {
        FailFromLibrary(mysql_stmt_errno(statement), mysql_stmt_error(statement));
    }
    // Parameters are bound after the cursor attributes and before execution.
    BindParameters();
    if (mysql_stmt_execute(statement) != 0) {
        FailFromLibrary(mysql_stmt_errno(statement), mysql_stmt_error(statement));
    }
    DescribeResult(preparedFlags);
    m_active = true;
    m_eof = false;
    // Leaves the query on the first row, or at end of data with m_eof set when the result is
    // empty.
    FetchRow();
}

// Uses no prepared statement or cursor. The query is closed, each parameter value is quoted by
// QuotedText into the text, and a statement S is sent as SELECT 1 FROM (S) AS encontrados LIMIT 1,
// so the server stops at one row. A failure comes from ReturnsRows, which has already closed the
// connection.
bool DatabaseQuery::FindsRows() {
    Close();
    m_connection.Open();
    const std::string sql = m_params.WithValues(
        [this](const std::string& value) { return m_connection.QuotedText(value); });
    return m_connection.ReturnsRows("SELECT 1 FROM (" + sql + ") AS encontrados LIMIT 1");
}

void DatabaseQuery::ExecSQL() {
    Close();
    Prepare();
    MYSQL_STMT* statement = m_statement->handle.get();
    BindParameters();
    // A statement that lost a conflict was rolled back: it is run again at once.
    for (int conflicts = 0; mysql_stmt_execute(statement) != 0; ++conflicts) {
        const unsigned code = mysql_stmt_errno(statement);
        if (!IsTransientConflict(code) || conflicts == kConflictRetries) {
            FailFromLibrary(code, mysql_stmt_error(statement));
        }
    }
    m_rowsAffected = mysql_stmt_affected_rows(statement);
    // The statement is freed once its affected-row count is kept, so nothing stays open on the
    // session.
    m_statement.reset();
}

// Ends the cursor and drops any unposted Insert or Edit without writing it. The connection calls
// this too, which is why it must not throw.
void DatabaseQuery::Close() noexcept {
    m_statement.reset();
    m_backup.clear();
    m_active = false;
    m_eof = true;
    m_mode = Mode::Browse;
}

void DatabaseQuery::Next() {
    if (!m_active) {
        Fail("A consulta está fechada: não é possível avançar");
    }
    if (m_eof) {
        return;
    }
    // Pending changes are written before the cursor moves, so if Post throws, no fetch happens.
    PostPendingChanges();
    FetchRow();
}

DatabaseField& DatabaseQuery::FieldByName(std::string_view name) {
    if (!m_active) {
        throw DatabaseError(
            "A consulta está fechada: campo '" + std::string(name) + "' indisponível", 0);
    }
    for (DatabaseField& field : m_fields) {
        // The first field whose name matches is the one returned.
        if (SameName(field.FieldName(), name)) {
            return field;
        }
    }
    throw DatabaseError("Campo '" + std::string(name) + "' não encontrado", 0);
}

void DatabaseQuery::Insert() {
    if (!m_active) {
        Fail("A consulta está fechada: não é possível incluir um registro");
    }
    PostPendingChanges();
    // The backup lets Cancel bring back the row and the end-of-data state as they were.
    m_backup = m_fields;
    m_backupEof = m_eof;
    for (DatabaseField& field : m_fields) {
        // Every field starts NULL and unmodified, so only the fields the caller assigns go into
        // the INSERT.
        field.SetFromServer(true, std::string(), false);
    }
    // The new row counts as current even when the cursor stood past the last row.
    m_eof = false;
    m_mode = Mode::Inserting;
}

void DatabaseQuery::Edit() {
    if (m_mode != Mode::Browse) {
        // When the query is already editing or inserting, the current changes simply go on.
        return;
    }
    RequireCurrentRow("alterar");
    m_backup = m_fields;
    m_backupEof = m_eof;
    m_mode = Mode::Editing;
}

void DatabaseQuery::Cancel() noexcept {
    if (m_mode == Mode::Browse) {
        return;
    }
    // swap restores the saved fields in one step and cannot throw, which Cancel's noexcept needs.
    m_fields.swap(m_backup);
    m_eof = m_backupEof;
    m_backup.clear();
    m_mode = Mode::Browse;
}

void DatabaseQuery::Post() {
    if (m_mode == Mode::Browse) {
        return;
    }
    // m_table is empty when the result's columns do not all come from one table, as DescribeResult
    // decides.
    if (m_table.empty()) {
        Fail("O resultado da consulta não vem de uma única tabela: o registro não pode ser "
             "gravado");
    }
    std::vector<BoundValue> values;
    std::string sql;
    if (m_mode == Mode::Inserting) {
        std::string columns;
        std::string marks;
        for (const DatabaseField& field : m_fields) {
            if (!field.IsModified()) {
                continue;
            }
            // For example, with only column A assigned the statement is INSERT INTO table (A)
            // VALUES (?), with names quoted by QuoteName, and the other columns get the table's
            // defaults.
            columns += (columns.empty() ? "" : ", ") + QuoteName(field.ColumnName());
            marks += marks.empty() ? "?" : ", ?";
            values.push_back(NewValue(field));
        }
        sql = "INSERT INTO " + m_table + " (" + columns + ") VALUES (" + marks + ")";
        unsigned long long insertId = 0;
        RunChange(sql, values, &insertId);
        // A key the server numbered itself identifies the new row from now on.
        for (DatabaseField& field : m_fields) {
            // For example, if the server numbers the row 42, an auto-increment field the caller
            // left unassigned now reads 42. An insert id of 0 means no number was generated, and
            // the field stays NULL.
            if (field.IsAutoIncrement() && !field.IsModified() && insertId != 0) {
                field.SetFromServer(false, std::to_string(insertId), false);
            }
        }
    } else {
        std::string assignments;
        for (const DatabaseField& field : m_fields) {
            if (field.IsModified()) {
                assignments +=
                    (assignments.empty() ? "" : ", ") + QuoteName(field.ColumnName()) + "=?";
                values.push_back(NewValue(field));
            }
        }
        // When nothing was assigned, no statement runs and the row is simply marked posted.
        if (!assignments.empty()) {
            // Called after the SET values are pushed, so the condition's values follow them in the
            // same order as the ? marks in the SQL.
            const std::string condition = RowCondition(m_fields, values);
            sql = "UPDATE " + m_table + " SET " + assignments + condition;
            // Exactly one row must match, and CLIENT_FOUND_ROWS makes a row whose values did not
            // change still count. The UPDATE is repeatable because writing the same values to the
            // same row twice gives the same result.
            if (RunChange(sql, values, nullptr, Repeatable::Yes) != 1) {
                const std::string message = "O registro não foi encontrado no servidor para ser "
                                            "alterado: outro usuário o alterou ou excluiu";
                // By its key the row can only have been deleted; found by its values, it may
                // also have been changed.
                if (IdentifiesByKey()) {
                    // Closing the connection also closes this query, so the caller finds it closed
                    // after RowGoneError.
                    m_connection.Close();
                    throw RowGoneError(message, 0);
                }
                Fail(message);
            }
        }
    }
    // The posted values become the originals that identify the row for a later Post or Delete.
    for (DatabaseField& field : m_fields) {
        field.MarkPosted();
    }
    m_backup.clear();
    m_mode = Mode::Browse;
}

void DatabaseQuery::Delete() {
    if (m_mode == Mode::Inserting) {
        Cancel();
        return;
    }
    // An unposted Edit is dropped first, so the fields are again those read from the server.
    Cancel();
    RequireCurrentRow("excluir");
    if (m_table.empty()) {
        Fail("O resultado da consulta não vem de uma única tabela: o registro não pode ser "
             "excluído");
    }
    std::vector<BoundValue> values;
    const std::string condition = RowCondition(m_fields, values);
    if (RunChange("DELETE FROM " + m_table + condition, values) != 1) {
        Fail("O registro não foi encontrado no servidor para ser excluído: outro usuário o "
             "alterou ou excluiu");
    }
    // The cursor moves on to the next row, or to end of data, so the deleted row is no longer
    // current.
    FetchRow();
}

void DatabaseQuery::FailFromLibrary(unsigned code, const char* message) {
    // The message is copied before Close because closing the connection frees this query's
    // statement, which owns the text mysql_stmt_error returned.
    const std::string text = message != nullptr ? message : "";
    m_connection.Close();
    ThrowMysqlError(code, text, false);
}

void DatabaseQuery::Fail(const std::string& message) {
    // Closing on every failure keeps the rule that a failed query leaves its connection closed, so
    // the next operation reconnects.
    m_connection.Close();
    throw DatabaseError(message, 0);
}

void DatabaseQuery::RequireCurrentRow(const char* action) {
    if (!m_active || m_eof) {
        Fail(std::string("Não há registro atual para ") + action);
    }
}

void DatabaseQuery::RequireEditing() {
    // Fields call this before an assignment, and in Browse mode it closes the connection and
    // throws.
    if (!m_active || m_mode == Mode::Browse) {
        Fail("O registro não está em inclusão nem em alteração");
    }
}

void DatabaseQuery::PostPendingChanges() {
    if (m_mode != Mode::Browse) {
        Post();
    }
}

void DatabaseQuery::Prepare() {
    // Only a session that was already open can be stale, so a session opened just now is never
    // retried.
    const bool reused = m_connection.Connected();
    m_connection.Open();
    // retried turns true after the first pass, so the reconnect happens at most once.
    for (bool retried = false;; retried = true) {
        StatementHandle statement(mysql_stmt_init(m_connection.Session()));
        if (!statement) {
            FailFromLibrary(mysql_errno(m_connection.Session()),
                            mysql_error(m_connection.Session()));
        }
        const std::string& sql = m_params.ServerSql();
        if (mysql_stmt_prepare(statement.get(), sql.data(), sql.size()) == 0) {
            m_statement = std::make_unique<Statement>();
            m_statement->handle = std::move(statement);
            return;
        }
        const unsigned code = mysql_stmt_errno(statement.get());
        // A session left open by an earlier operation may have died meanwhile (server restart,
        // dropped link). Preparing changes nothing on the server, so it is safe to reconnect and
        // prepare once more.
        if (reused && !retried && IsConnectionLost(code)) {
            statement.reset();
            m_connection.Close();
            m_connection.Open();
            continue;
        }
        // Copied before statement.reset, which frees the memory the message lives in.
        const std::string message = mysql_stmt_error(statement.get());
        statement.reset();
        FailFromLibrary(code, message.c_str());
    }
}

void DatabaseQuery::BindParameters() {
    MYSQL_STMT* statement = m_statement->handle.get();
    // The server counts every ? in the text it received, so a count that differs from the named
    // parameters would send values to the wrong markers.
    if (mysql_stmt_param_count(statement) != m_params.PlaceholderCount()) {
        Fail("A instrução tem parâmetros que não estão no formato :NOME");
    }
    std::vector<BoundValue> values(m_params.PlaceholderCount());
    for (std::size_t i = 0; i < values.size(); ++i) {
        // Values are bound in the order of their placeholders.
        values[i].text = m_params.ValueAt(i);
    }
    m_statement->parameters = std::make_unique<StatementBinds>(values);
    // With no placeholders there is nothing to bind.
    if (!values.empty() &&
        mysql_stmt_bind_param(statement, m_statement->parameters->Binds()) != 0) {
        FailFromLibrary(mysql_stmt_errno(statement), mysql_stmt_error(statement));
    }
}

void DatabaseQuery::DescribeResult(const std::vector<unsigned>& preparedFlags) {
    MYSQL_STMT* statement = m_statement->handle.get();
    m_statement->metadata.reset(mysql_stmt_result_metadata(statement));
    // No result description means either an error or a statement that returns no rows, which
    // belongs with ExecSQL.
    if (!m_statement->metadata) {
        if (mysql_stmt_errno(statement) != 0) {
            FailFromLibrary(mysql_stmt_errno(statement), mysql_stmt_error(statement));
        }
        Fail("A instrução não devolve registros: use ExecSQL");
    }
    const unsigned count = mysql_num_fields(m_statement->metadata.get());
    const MYSQL_FIELD* columns = mysql_fetch_fields(m_statement->metadata.get());
    // Keys, numbering and signs as the preparation described the columns, when it did.
    const bool prepared = preparedFlags.size() == count;

    m_fields.clear();
    m_fields.reserve(count);
    m_table.clear();
    bool oneTable = true;
    for (unsigned i = 0; i < count; ++i) {
        const MYSQL_FIELD& column = columns[i];
        const std::string table = column.org_table != nullptr ? column.org_table : "";
        const std::string database = column.db != nullptr ? column.db : "";
        const std::string quoted =
            (database.empty() ? "" : QuoteName(database) + ".") + QuoteName(table);
        // For example, in SELECT a.x, b.y FROM a JOIN b the second column's table differs from the
        // first, so m_table ends up empty and Post and Delete refuse. A computed column, which has
        // no table, does the same.
        if (table.empty() || (i > 0 && quoted != m_table)) {
            oneTable = false;
        }
        m_table = quoted;
        // For SELECT x AS y, the field is found as y and written back as x.
        const char* own = column.org_name != nullptr && column.org_name[0] != '\0' ? column.org_name
                                                                                   : column.name;
        DatabaseField::Traits traits;
        traits.kind = KindOf(column);
        const unsigned flags = column.flags | (prepared ? preparedFlags[i] : 0U);
        traits.primaryKey = (flags & PRI_KEY_FLAG) != 0;
        traits.autoIncrement = (flags & AUTO_INCREMENT_FLAG) != 0;
        traits.isUnsigned = (flags & UNSIGNED_FLAG) != 0;
        // Fields point back at this query as their ColumnSource, so their values come from this
        // statement's row buffer.
        m_fields.push_back(DatabaseField(*this, i, column.name, own, traits));
    }
    if (!oneTable) {
        m_table.clear();
    }

    // Every column but the floating-point ones is fetched with an empty buffer: the fetch only
    // reports lengths and NULLs, and each value is then copied out at its own size.
    m_statement->columns.assign(count, MYSQL_BIND{});
    m_statement->lengths.assign(count, 0);
    m_statement->nulls.assign(count, 0);
    m_statement->errors.assign(count, 0);
    m_statement->doubles.assign(count, 0.0);
    m_statement->floats.assign(count, 0.0F);
    for (unsigned i = 0; i < count; ++i) {
        MYSQL_BIND& bind = m_statement->columns[i];
        switch (m_fields[i].Kind()) {
        case ColumnKind::Double:
            bind.buffer_type = MYSQL_TYPE_DOUBLE;
            bind.buffer = &m_statement->doubles[i];
            break;
        case ColumnKind::Float:
            bind.buffer_type = MYSQL_TYPE_FLOAT;
            bind.buffer = &m_statement->floats[i];
            break;
        case ColumnKind::Blob:
            bind.buffer_type = MYSQL_TYPE_BLOB;
            break;
        default:
            bind.buffer_type = MYSQL_TYPE_STRING;
            break;
        }
        bind.length = &m_statement->lengths[i];
        bind.is_null = &m_statement->nulls[i];
        bind.error = &m_statement->errors[i];
    }
    // A result with no columns binds nothing.
    if (count > 0 && mysql_stmt_bind_result(statement, m_statement->columns.data()) != 0) {
        FailFromLibrary(mysql_stmt_errno(statement), mysql_stmt_error(statement));
    }
}

void DatabaseQuery::FetchRow() {
    MYSQL_STMT* statement = m_statement->handle.get();
    const int result = mysql_stmt_fetch(statement);
    if (result == MYSQL_NO_DATA) {
        m_eof = true;
        return;
    }
    // MYSQL_DATA_TRUNCATED is expected. Most columns are bound with no buffer, so any non-empty
    // value reports truncation while its length and NULL flag are still filled in.
    if (result != 0 && result != MYSQL_DATA_TRUNCATED) {
        FailFromLibrary(mysql_stmt_errno(statement), mysql_stmt_error(statement));
    }
    m_eof = false;
    for (unsigned index = 0; index < m_fields.size(); ++index) {
        DatabaseField& field = m_fields[index];
        const bool null = m_statement->nulls[index] != 0;
        // A non-NULL blob stays pending in the row buffer, and a NULL value gives an empty,
        // non-pending field.
        if (null || field.IsBlob()) {
            field.SetFromServer(null, std::string(), !null);
        } else if (field.Kind() == ColumnKind::Double) {
            field.SetFromServer(false, NumberText(m_statement->doubles[index]), false);
        } else if (field.Kind() == ColumnKind::Float) {
            field.SetFromServer(false, NumberText(m_statement->floats[index]), false);
        } else {
            // The other kinds are copied out now, at their reported length.
            field.SetFromServer(false, ReadColumn(index), false);
        }
    }
}

void DatabaseQuery::FetchColumnPiece(unsigned index, char* buffer, std::size_t size,
                                     unsigned long offset) {
    // Uses a copy of the column's bind with its own length, NULL and error slots, so fetching a
    // piece leaves the row's lengths and flags untouched.
    MYSQL_BIND bind = m_statement->columns[index];
    unsigned long total = 0;
    my_bool null = 0;
    my_bool error = 0;
    bind.buffer = buffer;
    bind.buffer_length = size;
    bind.length = &total;
    bind.is_null = &null;
    bind.error = &error;
    if (mysql_stmt_fetch_column(m_statement->handle.get(), &bind, index, offset) != 0) {
        FailFromLibrary(mysql_stmt_errno(m_statement->handle.get()),
                        mysql_stmt_error(m_statement->handle.get()));
    }
}

std::string DatabaseQuery::ReadColumn(unsigned index) {
    if (!m_active || !m_statement || m_eof) {
        Fail("A consulta não está num registro");
    }
    const unsigned long length = m_statement->lengths[index];
    // One byte more than the value: text columns get a terminating zero.
    std::string value(length + 1, '\0');
    FetchColumnPiece(index, value.data(), value.size(), 0);
    // Drops the terminating byte, so the string holds exactly length bytes.
    value.resize(length);
    return value;
}

void DatabaseQuery::CopyColumn(unsigned index, const std::function<void(std::string_view)>& write) {
    if (!m_active || m_eof) {
        Fail("A consulta não está num registro");
    }
    const unsigned long length = m_statement->lengths[index];
    // For example, a 2.5 MiB blob is written as 1 MiB, 1 MiB and 0.5 MiB, where the last fetch
    // fills the whole buffer and only its first 0.5 MiB is passed on. A zero-length value
    // allocates nothing and writes nothing.
    std::vector<char> chunk(std::min<std::size_t>(kChunkSize, length));
    for (unsigned long offset = 0; offset < length;) {
        FetchColumnPiece(index, chunk.data(), chunk.size(), offset);
        const std::size_t piece = std::min<std::size_t>(chunk.size(), length - offset);
        write(std::string_view(chunk.data(), piece));
        offset += piece;
    }
}

std::string DatabaseQuery::RowIdentity() const {
    if (!m_active || m_eof) {
        throw DatabaseError("Não há registro atual para identificar", 0);
    }
    return RowIdentityText(m_fields);
}

bool DatabaseQuery::IdentifiesByKey() const {
    return IdentifiedByKey(m_fields);
}

unsigned long long DatabaseQuery::RunChange(const std::string& sql,
                                            const std::vector<BoundValue>& values,
                                            unsigned long long* insertId, Repeatable repeatable) {
    // Built once, outside the loop, so every attempt binds the same values.
    StatementBinds binds(values);
    StatementHandle statement;
    bool reconnected = false;
    int conflicts = 0;
    for (;;) {
        // Read on each pass because a reconnect replaces the session.
        MYSQL* session = m_connection.Session();
        statement.reset(mysql_stmt_init(session));
        if (!statement) {
            FailFromLibrary(mysql_errno(session), mysql_error(session));
        }
        // The first of prepare, bind or execute to fail ends the attempt, and its error is read
        // from the statement.
        if (mysql_stmt_prepare(statement.get(), sql.data(), sql.size()) == 0 &&
            (values.empty() || mysql_stmt_bind_param(statement.get(), binds.Binds()) == 0) &&
            mysql_stmt_execute(statement.get()) == 0) {
            break;
        }
        const unsigned code = mysql_stmt_errno(statement.get());
        const std::string message = mysql_stmt_error(statement.get());
        statement.reset();
        // It lost a conflict and was rolled back, the session intact: it is run again at once.
        if (IsTransientConflict(code) && conflicts < kConflictRetries) {
            ++conflicts;
            continue;
        }
        // The session died under the statement (a server restart, a dropped link): whether the
        // server applied it is unknown. A statement that gives the same result when applied twice
        // is run once more on a fresh session. This query's rows lived on the old one: it is
        // closed, and the caller finds it so.
        if (repeatable == Repeatable::Yes && !reconnected && IsConnectionLost(code)) {
            reconnected = true;
            m_connection.Close();
            try {
                m_connection.Open();
            } catch (const DatabaseError&) {
                // Still out of reach: what failed is the statement, on the session it lost.
                FailFromLibrary(code, message.c_str());
            }
            continue;
        }
        FailFromLibrary(code, message.c_str());
    }
    if (insertId != nullptr) {
        *insertId = mysql_stmt_insert_id(statement.get());
    }
    // These are rows found, not only rows changed, because the session is opened with
    // CLIENT_FOUND_ROWS.
    return mysql_stmt_affected_rows(statement.get());
}
