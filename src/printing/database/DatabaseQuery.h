#pragma once

#include "printing/database/ColumnSource.h"
#include "printing/database/DatabaseConnection.h"
#include "printing/database/DatabaseField.h"
#include "printing/database/NamedParameters.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct BoundValue;

// A statement with named parameters (":NAME", bound as text) run on the shared connection.
// A SELECT is walked row by row through a server-side cursor, one row in memory at a time, and
// its current row can be edited, deleted or a new row inserted; each Post and Delete reaches the
// server at once. A posted or deleted row is identified by the table's primary key, whatever its
// name and type, as the statement's preparation describes the columns (a cursor's result does not
// carry the key); without one, by the original values of all its columns but binary large
// objects and JSON or spatial ones, each compared as its own type (text byte for byte), LIMIT 1.
// Any failure while running a statement or writing a row closes the connection and every query on
// it, so the next operation starts afresh. An edited row whose UPDATE met a lost session is
// written once more on a fresh one (the same UPDATE twice changes nothing more); the query is
// closed then, its cursor gone with the old session. A field's file that cannot be written
// (SaveToFile) leaves both as they were, and no partial file behind.
class DatabaseQuery : private ColumnSource, private SessionDependent {
public:
    explicit DatabaseQuery(DatabaseConnection& connection, std::string sql = {});
    DatabaseQuery(const DatabaseQuery&) = delete;
    DatabaseQuery& operator=(const DatabaseQuery&) = delete;
    ~DatabaseQuery();

    // The statement text. Replacing it closes the query; the parameters follow the new text.
    const std::string& SQL() const noexcept { return m_sql; }
    void SetSQL(std::string text);
    std::string& ParamByName(std::string_view name);

    // Runs the SELECT and stands on its first row; a no-op while the query is open.
    void Open();
    // Whether the SELECT would return a row, asked without running it as such: it is wrapped in
    // "SELECT 1 FROM (...) LIMIT 1" and sent once through the text protocol, the parameters as
    // quoted literals. A SELECT on one table is merged into the wrapper by the server: it reads an
    // index entry or a row and stops, with no cursor and no temporary table. Closes the query.
    bool FindsRows();
    // Runs a statement that returns no rows; one that loses a conflict with another change is run
    // again at once, a few times, before its error counts.
    void ExecSQL();
    // Drops the result and any unposted change; a no-op when closed.
    void Close() noexcept override;

    bool Active() const noexcept { return m_active; }
    bool Eof() const noexcept { return m_eof; }
    void Next();
    unsigned long long RowsAffected() const noexcept { return m_rowsAffected; }

    // The fields of the open result; references stay valid until the next Open.
    DatabaseField& FieldByName(std::string_view name);

    // The current row's identity as Post and Delete find it: its key, or all the values that
    // stand in for one, as read from the server. Equal for the same row read again.
    std::string RowIdentity() const;
    // Whether that identity is the table's primary key, which a change to the row's other columns
    // leaves as it is; otherwise it is the values of the row's columns.
    bool IdentifiesByKey() const;

    // A new row, posted by Post; it then is the current row, and Next goes on with the result.
    void Insert();
    void Edit();
    // Writes the row inserted or edited. A statement that loses a conflict with another change
    // (a deadlock, a cluster's certification) is run again at once, a few times. An edited row
    // that its key no longer finds raises RowGoneError; one found by its values alone, a
    // DatabaseError (it may also have been changed).
    void Post();
    void Cancel() noexcept;
    // Removes the current row from the table and moves to the next one.
    void Delete();

private:
    struct Statement;
    enum class Mode { Browse, Inserting, Editing };

    // What the fields of the current row ask of their query.
    std::string ReadColumn(unsigned index) override;
    void CopyColumn(unsigned index, const std::function<void(std::string_view)>& write) override;
    void RequireEditing() override;

    [[noreturn]] void FailFromLibrary(unsigned code, const char* message);
    [[noreturn]] void Fail(const std::string& message);
    void RequireCurrentRow(const char* action);
    void PostPendingChanges();

    void Prepare();
    void BindParameters();
    void DescribeResult(const std::vector<unsigned>& preparedFlags);
    void FetchRow();
    // Copies up to size bytes of column index of the current row, from offset on, into buffer.
    void FetchColumnPiece(unsigned index, char* buffer, std::size_t size, unsigned long offset);
    // Whether a statement gives the same result when the server applies it twice.
    enum class Repeatable { No, Yes };
    unsigned long long RunChange(const std::string& sql, const std::vector<BoundValue>& values,
                                 unsigned long long* insertId = nullptr,
                                 Repeatable repeatable = Repeatable::No);

    DatabaseConnection& m_connection;
    std::string m_sql;
    NamedParameters m_params;

    std::unique_ptr<Statement> m_statement;
    std::vector<DatabaseField> m_fields;
    std::vector<DatabaseField> m_backup; // the row as it was before Insert or Edit
    bool m_backupEof = true;
    std::string m_table; // the quoted table that rows of the result are written to
    bool m_active = false;
    bool m_eof = true;
    Mode m_mode = Mode::Browse;
    unsigned long long m_rowsAffected = 0;
};
