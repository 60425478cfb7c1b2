#include "printing/database/DatabaseQuery.h"

#include "common/Utf8Path.h"
#include "platform/OutputFile.h"
#include "printing/database/DatabaseConnection.h"
#include "printing/database/DatabaseErrors.h"
#include "printing/database/MysqlErrors.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <mysql.h>
#include <stdexcept>
#include <system_error>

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

// Column and parameter names compared as the server does for ASCII letters, whatever the locale.
bool SameName(std::string_view a, std::string_view b) {
    const auto lower = [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    };
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [&](char x, char y) { return lower(x) == lower(y); });
}

bool IsNameCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

std::string QuoteName(std::string_view name) {
    std::string quoted = "`";
    for (char c : name) {
        quoted += c;
        if (c == '`') {
            quoted += '`';
        }
    }
    return quoted + "`";
}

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

// Whether the column takes part in identifying a row that has no key.
bool Identifies(ColumnKind kind) {
    return kind != ColumnKind::Blob && kind != ColumnKind::Other;
}

// Shortest text that reads back as the same value, in the C locale's form whatever the process's
// locale.
template <typename Number> std::string NumberText(Number value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

template <typename Number> bool ParseWhole(const std::string& text, Number& value) {
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

} // namespace

// Binds every value, each as its column's kind asks, from copies of its own: the object must
// outlive the execution, the values need not.
struct DatabaseQuery::TypedBinds {
    explicit TypedBinds(std::size_t count)
        : binds(count), lengths(count), texts(count), integers(count), doubles(count),
          floats(count) {}

    void set(std::size_t index, const ParamValue& value);

    std::vector<MYSQL_BIND> binds;
    std::vector<unsigned long> lengths;
    std::vector<std::string> texts;
    std::vector<unsigned long long> integers;
    std::vector<double> doubles;
    std::vector<float> floats;
};

void DatabaseQuery::TypedBinds::set(std::size_t index, const ParamValue& value) {
    MYSQL_BIND& bind = binds[index];
    bind = MYSQL_BIND{};
    if (value.null) {
        bind.buffer_type = MYSQL_TYPE_NULL;
        return;
    }
    switch (value.kind) {
    case ColumnKind::Integer: {
        long long signedValue = 0;
        if (value.isUnsigned ? ParseWhole(value.text, integers[index])
                             : ParseWhole(value.text, signedValue)) {
            if (!value.isUnsigned) {
                integers[index] = static_cast<unsigned long long>(signedValue);
            }
            bind.buffer_type = MYSQL_TYPE_LONGLONG;
            bind.buffer = &integers[index];
            bind.is_unsigned = value.isUnsigned ? 1 : 0;
            return;
        }
        break;
    }
    case ColumnKind::Bit:
        // The bytes, most significant first, as the number they hold.
        if (value.text.size() <= sizeof(unsigned long long)) {
            unsigned long long number = 0;
            for (const char byte : value.text) {
                number = (number << 8) | static_cast<unsigned char>(byte);
            }
            integers[index] = number;
            bind.buffer_type = MYSQL_TYPE_LONGLONG;
            bind.buffer = &integers[index];
            bind.is_unsigned = true;
            return;
        }
        break;
    case ColumnKind::Double:
        if (ParseWhole(value.text, doubles[index])) {
            bind.buffer_type = MYSQL_TYPE_DOUBLE;
            bind.buffer = &doubles[index];
            return;
        }
        break;
    case ColumnKind::Float:
        if (ParseWhole(value.text, floats[index])) {
            bind.buffer_type = MYSQL_TYPE_FLOAT;
            bind.buffer = &floats[index];
            return;
        }
        break;
    default:
        break;
    }
    texts[index] = value.text;
    lengths[index] = texts[index].size();
    bind.buffer_type =
        value.kind == ColumnKind::Decimal ? MYSQL_TYPE_NEWDECIMAL : MYSQL_TYPE_STRING;
    bind.buffer = texts[index].data();
    bind.buffer_length = texts[index].size();
    bind.length = &lengths[index];
}

// The prepared statement of an open query and the buffers its rows are fetched through.
struct DatabaseQuery::Statement {
    StatementHandle handle;
    ResultHandle metadata;
    std::unique_ptr<TypedBinds> parameters;
    std::vector<MYSQL_BIND> columns;
    std::vector<unsigned long> lengths;
    std::vector<my_bool> nulls;
    std::vector<my_bool> errors;
    // Floating-point columns are fetched as themselves: their text conversion in the client
    // library loses digits.
    std::vector<double> doubles;
    std::vector<float> floats;
};

DatabaseQuery::DatabaseQuery(DatabaseConnection& connection, std::string sql)
    : m_connection(connection) {
    m_connection.attach(this);
    SetSQL(std::move(sql));
}

DatabaseQuery::~DatabaseQuery() {
    Close();
    m_connection.detach(this);
}

void DatabaseQuery::SetSQL(std::string text) {
    Close();
    std::vector<std::pair<std::string, std::string>> previous = std::move(m_params);
    m_params.clear();
    m_paramOrder.clear();
    m_placeholders.clear();
    m_serverSql.clear();
    m_sql = std::move(text);

    char quote = 0;
    for (std::size_t i = 0; i < m_sql.size(); ++i) {
        const char c = m_sql[i];
        if (quote != 0) {
            m_serverSql += c;
            if (c == '\\' && quote != '`' && i + 1 < m_sql.size()) {
                m_serverSql += m_sql[++i];
            } else if (c == quote) {
                quote = 0;
            }
            continue;
        }
        if (c == '\'' || c == '"' || c == '`') {
            quote = c;
        }
        if (c != ':' || i + 1 >= m_sql.size() || !IsNameCharacter(m_sql[i + 1])) {
            m_serverSql += c;
            continue;
        }
        std::size_t end = i + 1;
        while (end < m_sql.size() && IsNameCharacter(m_sql[end])) {
            ++end;
        }
        const std::string name = m_sql.substr(i + 1, end - i - 1);
        auto same = [&](const auto& param) { return SameName(param.first, name); };
        auto found = std::find_if(m_params.begin(), m_params.end(), same);
        if (found == m_params.end()) {
            auto kept = std::find_if(previous.begin(), previous.end(), same);
            m_params.emplace_back(name, kept == previous.end() ? std::string() : kept->second);
            found = std::prev(m_params.end());
        }
        m_paramOrder.push_back(static_cast<std::size_t>(found - m_params.begin()));
        m_placeholders.push_back(m_serverSql.size());
        m_serverSql += '?';
        i = end - 1;
    }
}

std::string& DatabaseQuery::ParamByName(std::string_view name) {
    for (auto& param : m_params) {
        if (SameName(param.first, name)) {
            return param.second;
        }
    }
    throw DatabaseError("Parâmetro '" + std::string(name) + "' não encontrado", 0);
}

void DatabaseQuery::Open() {
    if (m_active) {
        return;
    }
    prepare();
    MYSQL_STMT* statement = m_statement->handle.get();
    // The columns' flags as the statement's preparation describes them: the cursor's result
    // carries no key flags, since the server reads it from a temporary table of its own. Copied
    // now: the client library describes the executed statement in the same memory.
    std::vector<unsigned> preparedFlags;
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
        failFromLibrary(mysql_stmt_errno(statement), mysql_stmt_error(statement));
    }
    bindParameters();
    if (mysql_stmt_execute(statement) != 0) {
        failFromLibrary(mysql_stmt_errno(statement), mysql_stmt_error(statement));
    }
    describeResult(preparedFlags);
    m_active = true;
    m_eof = false;
    fetchRow();
}

bool DatabaseQuery::FindsRows() {
    Close();
    m_connection.Open();
    std::string sql;
    std::size_t from = 0;
    for (std::size_t i = 0; i < m_placeholders.size(); ++i) {
        sql.append(m_serverSql, from, m_placeholders[i] - from);
        sql += m_connection.QuotedText(m_params[m_paramOrder[i]].second);
        from = m_placeholders[i] + 1;
    }
    sql.append(m_serverSql, from, std::string::npos);
    return m_connection.ReturnsRows("SELECT 1 FROM (" + sql + ") AS encontrados LIMIT 1");
}

void DatabaseQuery::ExecSQL() {
    Close();
    prepare();
    MYSQL_STMT* statement = m_statement->handle.get();
    bindParameters();
    // A statement that lost a conflict was rolled back: it is run again at once.
    for (int conflicts = 0; mysql_stmt_execute(statement) != 0; ++conflicts) {
        const unsigned code = mysql_stmt_errno(statement);
        if (!IsTransientConflict(code) || conflicts == kConflictRetries) {
            failFromLibrary(code, mysql_stmt_error(statement));
        }
    }
    m_rowsAffected = mysql_stmt_affected_rows(statement);
    m_statement.reset();
}

void DatabaseQuery::Close() noexcept {
    m_statement.reset();
    m_backup.clear();
    m_active = false;
    m_eof = true;
    m_mode = Mode::Browse;
}

void DatabaseQuery::Next() {
    if (!m_active) {
        fail("A consulta está fechada: não é possível avançar");
    }
    if (m_eof) {
        return;
    }
    postPendingChanges();
    fetchRow();
}

DatabaseField& DatabaseQuery::FieldByName(std::string_view name) {
    if (!m_active) {
        throw DatabaseError(
            "A consulta está fechada: campo '" + std::string(name) + "' indisponível", 0);
    }
    for (DatabaseField& field : m_fields) {
        if (SameName(field.FieldName(), name)) {
            return field;
        }
    }
    throw DatabaseError("Campo '" + std::string(name) + "' não encontrado", 0);
}

void DatabaseQuery::Insert() {
    if (!m_active) {
        fail("A consulta está fechada: não é possível incluir um registro");
    }
    postPendingChanges();
    m_backup = m_fields;
    m_backupEof = m_eof;
    for (DatabaseField& field : m_fields) {
        field.setFromServer(true, std::string(), false);
    }
    m_eof = false;
    m_mode = Mode::Inserting;
}

void DatabaseQuery::Edit() {
    if (m_mode != Mode::Browse) {
        return;
    }
    requireCurrentRow("alterar");
    m_backup = m_fields;
    m_backupEof = m_eof;
    m_mode = Mode::Editing;
}

void DatabaseQuery::Cancel() noexcept {
    if (m_mode == Mode::Browse) {
        return;
    }
    m_fields.swap(m_backup);
    m_eof = m_backupEof;
    m_backup.clear();
    m_mode = Mode::Browse;
}

void DatabaseQuery::Post() {
    if (m_mode == Mode::Browse) {
        return;
    }
    if (m_table.empty()) {
        fail("O resultado da consulta não vem de uma única tabela: o registro não pode ser "
             "gravado");
    }
    std::vector<ParamValue> values;
    std::string sql;
    if (m_mode == Mode::Inserting) {
        std::string columns;
        std::string marks;
        for (const DatabaseField& field : m_fields) {
            if (!field.m_modified) {
                continue;
            }
            columns += (columns.empty() ? "" : ", ") + QuoteName(field.m_column);
            marks += marks.empty() ? "?" : ", ?";
            values.push_back(NewValue(field));
        }
        sql = "INSERT INTO " + m_table + " (" + columns + ") VALUES (" + marks + ")";
        unsigned long long insertId = 0;
        runChange(sql, values, &insertId);
        // A key the server numbered itself identifies the new row from now on.
        for (DatabaseField& field : m_fields) {
            if (field.m_autoIncrement && !field.m_modified && insertId != 0) {
                field.m_null = false;
                field.m_value = std::to_string(insertId);
            }
        }
    } else {
        std::string assignments;
        for (const DatabaseField& field : m_fields) {
            if (field.m_modified) {
                assignments += (assignments.empty() ? "" : ", ") + QuoteName(field.m_column) + "=?";
                values.push_back(NewValue(field));
            }
        }
        if (!assignments.empty()) {
            const std::string condition = rowCondition(values);
            sql = "UPDATE " + m_table + " SET " + assignments + condition;
            if (runChange(sql, values, nullptr, Repeatable::Yes) != 1) {
                const std::string message = "O registro não foi encontrado no servidor para ser "
                                            "alterado: outro usuário o alterou ou excluiu";
                // By its key the row can only have been deleted; found by its values, it may
                // also have been changed.
                if (IdentifiesByKey()) {
                    m_connection.Close();
                    throw RowGoneError(message, 0);
                }
                fail(message);
            }
        }
    }
    for (DatabaseField& field : m_fields) {
        field.markPosted();
    }
    m_backup.clear();
    m_mode = Mode::Browse;
}

void DatabaseQuery::Delete() {
    if (m_mode == Mode::Inserting) {
        Cancel();
        return;
    }
    Cancel();
    requireCurrentRow("excluir");
    if (m_table.empty()) {
        fail("O resultado da consulta não vem de uma única tabela: o registro não pode ser "
             "excluído");
    }
    std::vector<ParamValue> values;
    const std::string condition = rowCondition(values);
    if (runChange("DELETE FROM " + m_table + condition, values) != 1) {
        fail("O registro não foi encontrado no servidor para ser excluído: outro usuário o "
             "alterou ou excluiu");
    }
    fetchRow();
}

void DatabaseQuery::failFromLibrary(unsigned code, const char* message) {
    const std::string text = message != nullptr ? message : "";
    m_connection.Close();
    ThrowMysqlError(code, text, false);
}

void DatabaseQuery::fail(const std::string& message) {
    m_connection.Close();
    throw DatabaseError(message, 0);
}

void DatabaseQuery::requireCurrentRow(const char* action) {
    if (!m_active || m_eof) {
        fail(std::string("Não há registro atual para ") + action);
    }
}

void DatabaseQuery::requireEditing() {
    if (!m_active || m_mode == Mode::Browse) {
        fail("O registro não está em inclusão nem em alteração");
    }
}

void DatabaseQuery::postPendingChanges() {
    if (m_mode != Mode::Browse) {
        Post();
    }
}

void DatabaseQuery::prepare() {
    const bool reused = m_connection.Connected();
    m_connection.Open();
    for (bool retried = false;; retried = true) {
        StatementHandle statement(mysql_stmt_init(m_connection.session()));
        if (!statement) {
            failFromLibrary(mysql_errno(m_connection.session()),
                            mysql_error(m_connection.session()));
        }
        if (mysql_stmt_prepare(statement.get(), m_serverSql.data(), m_serverSql.size()) == 0) {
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
        const std::string message = mysql_stmt_error(statement.get());
        statement.reset();
        failFromLibrary(code, message.c_str());
    }
}

void DatabaseQuery::bindParameters() {
    MYSQL_STMT* statement = m_statement->handle.get();
    if (mysql_stmt_param_count(statement) != m_paramOrder.size()) {
        fail("A instrução tem parâmetros que não estão no formato :NOME");
    }
    m_statement->parameters = std::make_unique<TypedBinds>(m_paramOrder.size());
    for (std::size_t i = 0; i < m_paramOrder.size(); ++i) {
        ParamValue value;
        value.text = m_params[m_paramOrder[i]].second;
        m_statement->parameters->set(i, value);
    }
    if (!m_paramOrder.empty() &&
        mysql_stmt_bind_param(statement, m_statement->parameters->binds.data()) != 0) {
        failFromLibrary(mysql_stmt_errno(statement), mysql_stmt_error(statement));
    }
}

void DatabaseQuery::describeResult(const std::vector<unsigned>& preparedFlags) {
    MYSQL_STMT* statement = m_statement->handle.get();
    m_statement->metadata.reset(mysql_stmt_result_metadata(statement));
    if (!m_statement->metadata) {
        if (mysql_stmt_errno(statement) != 0) {
            failFromLibrary(mysql_stmt_errno(statement), mysql_stmt_error(statement));
        }
        fail("A instrução não devolve registros: use ExecSQL");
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
        if (table.empty() || (i > 0 && quoted != m_table)) {
            oneTable = false;
        }
        m_table = quoted;
        const char* own = column.org_name != nullptr && column.org_name[0] != '\0' ? column.org_name
                                                                                   : column.name;
        DatabaseField::Traits traits;
        traits.kind = KindOf(column);
        const unsigned flags = column.flags | (prepared ? preparedFlags[i] : 0U);
        traits.primaryKey = (flags & PRI_KEY_FLAG) != 0;
        traits.autoIncrement = (flags & AUTO_INCREMENT_FLAG) != 0;
        traits.isUnsigned = (flags & UNSIGNED_FLAG) != 0;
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
    if (count > 0 && mysql_stmt_bind_result(statement, m_statement->columns.data()) != 0) {
        failFromLibrary(mysql_stmt_errno(statement), mysql_stmt_error(statement));
    }
}

void DatabaseQuery::fetchRow() {
    MYSQL_STMT* statement = m_statement->handle.get();
    const int result = mysql_stmt_fetch(statement);
    if (result == MYSQL_NO_DATA) {
        m_eof = true;
        return;
    }
    if (result != 0 && result != MYSQL_DATA_TRUNCATED) {
        failFromLibrary(mysql_stmt_errno(statement), mysql_stmt_error(statement));
    }
    m_eof = false;
    for (DatabaseField& field : m_fields) {
        const unsigned index = field.m_index;
        const bool null = m_statement->nulls[index] != 0;
        if (null || field.IsBlob()) {
            field.setFromServer(null, std::string(), !null);
        } else if (field.Kind() == ColumnKind::Double) {
            field.setFromServer(false, NumberText(m_statement->doubles[index]), false);
        } else if (field.Kind() == ColumnKind::Float) {
            field.setFromServer(false, NumberText(m_statement->floats[index]), false);
        } else {
            field.setFromServer(false, readColumn(index), false);
        }
    }
}

void DatabaseQuery::fetchColumnPiece(unsigned index, char* buffer, std::size_t size,
                                     unsigned long offset) {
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
        failFromLibrary(mysql_stmt_errno(m_statement->handle.get()),
                        mysql_stmt_error(m_statement->handle.get()));
    }
}

std::string DatabaseQuery::readColumn(unsigned index) {
    if (!m_active || !m_statement || m_eof) {
        fail("A consulta não está num registro");
    }
    const unsigned long length = m_statement->lengths[index];
    // One byte more than the value: text columns get a terminating zero.
    std::string value(length + 1, '\0');
    fetchColumnPiece(index, value.data(), value.size(), 0);
    value.resize(length);
    return value;
}

std::uintmax_t DatabaseQuery::saveColumnToFile(unsigned index, const std::filesystem::path& path) {
    const DatabaseField& field = m_fields.at(index);
    // A file failure belongs to the file: the query stays on its row and the connection open.
    auto failOnFile = [&](const std::string& reason) {
        throw FileWriteError("Não foi possível gravar o arquivo " + Utf8FromPath(path) + ": " +
                             reason);
    };
    std::string reason;
    std::optional<OutputFile> file =
        OutputFile::OpenRegular(path, OutputFile::Access::OwnerOnly, reason);
    if (!file) {
        failOnFile(reason);
    }
    // A write that fails (a full disk) takes its partial file away: it would hold the room the
    // next documents need, and no program must print half a document.
    struct PartialFileRemover {
        std::optional<OutputFile>& file;
        const std::filesystem::path& path;
        bool complete = false;
        ~PartialFileRemover() {
            if (!complete) {
                file.reset();
                std::error_code ignored;
                std::filesystem::remove(path, ignored);
            }
        }
    } remover{file, path};
    std::uintmax_t written = 0;
    auto writeAll = [&](const char* data, std::size_t size) {
        if (!file->Write(std::string_view(data, size))) {
            failOnFile(file->Error());
        }
        written += size;
    };

    if (!field.m_pending) {
        writeAll(field.m_value.data(), field.m_null ? 0 : field.m_value.size());
    } else {
        if (!m_active || m_eof) {
            fail("A consulta não está num registro");
        }
        const unsigned long length = m_statement->lengths[index];
        std::vector<char> chunk(std::min<std::size_t>(kChunkSize, length));
        for (unsigned long offset = 0; offset < length;) {
            fetchColumnPiece(index, chunk.data(), chunk.size(), offset);
            const std::size_t piece = std::min<std::size_t>(chunk.size(), length - offset);
            writeAll(chunk.data(), piece);
            offset += piece;
        }
    }
    if (!file->Close()) {
        failOnFile(file->Error());
    }
    remover.complete = true;
    return written;
}

std::vector<const DatabaseField*> DatabaseQuery::identifyingFields() const {
    std::vector<const DatabaseField*> keys;
    for (const DatabaseField& field : m_fields) {
        if (field.IsPrimaryKey()) {
            keys.push_back(&field);
        }
    }
    if (!keys.empty()) {
        return keys;
    }
    for (const DatabaseField& field : m_fields) {
        if (Identifies(field.Kind())) {
            keys.push_back(&field);
        }
    }
    return keys;
}

DatabaseQuery::ParamValue DatabaseQuery::OriginalValue(const DatabaseField& field) {
    return ParamValue{field.m_originalNull, field.m_original, field.m_kind, field.m_unsigned};
}

DatabaseQuery::ParamValue DatabaseQuery::NewValue(const DatabaseField& field) {
    // New values are the agent's own text; the server converts it to the column's type.
    return ParamValue{field.m_null, field.m_value, ColumnKind::BinaryText, false};
}

std::string DatabaseQuery::rowCondition(std::vector<ParamValue>& values) const {
    std::string condition;
    auto add = [&condition](const std::string& test) {
        condition += (condition.empty() ? " WHERE " : " AND ") + test;
    };
    const std::vector<const DatabaseField*> fields = identifyingFields();
    const bool byKey = !fields.empty() && fields.front()->IsPrimaryKey();
    for (const DatabaseField* field : fields) {
        const std::string column = QuoteName(field->m_column);
        if (byKey) {
            // The key is unique under its own collation: equality finds the one row.
            add(column + "=?");
            values.push_back(OriginalValue(*field));
            continue;
        }
        // No key: the row is the first one whose values are all the ones it was read with.
        // "<=>" compares NULL with NULL as equal.
        add(column + "<=>?");
        values.push_back(OriginalValue(*field));
        if (field->Kind() == ColumnKind::Text) {
            // A collation may take other text as equal ("a" and "A ", "ação" and "acao"): the
            // bytes must also match. The plain test above still lets an index narrow the search.
            add("CAST(CONVERT(" + column + " USING utf8mb4) AS BINARY)<=>CAST(? AS BINARY)");
            values.push_back(OriginalValue(*field));
        }
    }
    return byKey ? condition : condition + " LIMIT 1";
}

std::string DatabaseQuery::RowIdentity() const {
    if (!m_active || m_eof) {
        throw DatabaseError("Não há registro atual para identificar", 0);
    }
    std::string identity;
    for (const DatabaseField* field : identifyingFields()) {
        identity += field->m_column;
        identity += field->m_originalNull
                        ? "=NULL"
                        : "=" + std::to_string(field->m_original.size()) + ":" + field->m_original;
        identity += '\n';
    }
    return identity;
}

bool DatabaseQuery::IdentifiesByKey() const {
    return std::any_of(m_fields.begin(), m_fields.end(),
                       [](const DatabaseField& field) { return field.IsPrimaryKey(); });
}

unsigned long long DatabaseQuery::runChange(const std::string& sql,
                                            const std::vector<ParamValue>& values,
                                            unsigned long long* insertId, Repeatable repeatable) {
    TypedBinds binds(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        binds.set(i, values[i]);
    }
    StatementHandle statement;
    bool reconnected = false;
    int conflicts = 0;
    for (;;) {
        MYSQL* session = m_connection.session();
        statement.reset(mysql_stmt_init(session));
        if (!statement) {
            failFromLibrary(mysql_errno(session), mysql_error(session));
        }
        if (mysql_stmt_prepare(statement.get(), sql.data(), sql.size()) == 0 &&
            (values.empty() || mysql_stmt_bind_param(statement.get(), binds.binds.data()) == 0) &&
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
                failFromLibrary(code, message.c_str());
            }
            continue;
        }
        failFromLibrary(code, message.c_str());
    }
    if (insertId != nullptr) {
        *insertId = mysql_stmt_insert_id(statement.get());
    }
    return mysql_stmt_affected_rows(statement.get());
}
