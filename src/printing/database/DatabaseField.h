#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>

class DatabaseQuery;

// Raised when a field's value cannot be written to its file. The query and its connection stay as
// they were: the failure belongs to the file, not to the database.
class FileWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// How a column's value is read from the server and how it is compared when it identifies a row.
enum class ColumnKind {
    Text,       // character data in a character set: compared byte for byte, not by collation
    BinaryText, // BINARY, VARBINARY: compared as bytes
    Integer,    // TINYINT to BIGINT, YEAR: compared as the integer
    Double,     // DOUBLE: read as the double itself, compared as it
    Float,      // FLOAT: read as the float itself, compared as it
    Decimal,    // DECIMAL: compared as the decimal
    Bit,        // BIT: the raw bytes, compared as the number they hold
    Temporal,   // DATE, TIME, DATETIME, TIMESTAMP: compared as the server reads the text back
    Blob,       // binary large objects: kept in the row buffer, never compared
    Other,      // JSON, spatial types: read as text, never compared
};

// One column of a query object's current row, read and assigned as text. A binary large object
// read from the server stays in the client library's row buffer until it is asked for, and
// SaveToFile copies it to the file in chunks.
class DatabaseField {
public:
    const std::string& FieldName() const noexcept { return m_name; }
    bool IsBlob() const noexcept { return m_kind == ColumnKind::Blob; }
    bool IsPrimaryKey() const noexcept { return m_primaryKey; }
    ColumnKind Kind() const noexcept { return m_kind; }

    bool IsNull() const noexcept { return m_null; }
    // NULL reads as empty text. Numbers read in the C locale's form ("150.75"), floating-point
    // ones as the shortest text that reads back as the same value.
    std::string AsString() const;

    // Assignments need the query in Insert or Edit; Post writes them.
    void SetAsString(std::string value);
    void Clear();

    // Writes the value to the file, creating it (readable by its owner only) or emptying it; NULL
    // gives an empty file. The file is never written through a symbolic link, and one that is not
    // a regular file (a FIFO, a device) is refused without waiting. A file that cannot be written
    // raises FileWriteError naming the file and the reason, and is taken away. Gives the number of
    // bytes written.
    std::uintmax_t SaveToFile(const std::filesystem::path& path) const;

private:
    friend class DatabaseQuery;

    struct Traits {
        ColumnKind kind = ColumnKind::Text;
        bool primaryKey = false;
        bool autoIncrement = false;
        bool isUnsigned = false;
    };

    DatabaseField(DatabaseQuery& query, unsigned index, std::string name, std::string column,
                  Traits traits)
        : m_query(&query), m_index(index), m_name(std::move(name)), m_column(std::move(column)),
          m_kind(traits.kind), m_primaryKey(traits.primaryKey),
          m_autoIncrement(traits.autoIncrement), m_unsigned(traits.isUnsigned) {}

    void setFromServer(bool null, std::string value, bool pending);
    void markPosted() noexcept;

    DatabaseQuery* m_query;
    unsigned m_index;
    std::string m_name;   // the name in the result, as FieldByName finds it
    std::string m_column; // the table's own column name, for the statements that write the row
    ColumnKind m_kind;
    bool m_primaryKey;
    bool m_autoIncrement;
    bool m_unsigned;

    // The current value. While m_pending, it is still in the client library's row buffer.
    bool m_null = true;
    bool m_pending = false;
    std::string m_value;
    bool m_modified = false;

    // The value the server holds, which identifies the row when it is posted or deleted.
    bool m_originalNull = true;
    std::string m_original;
};
