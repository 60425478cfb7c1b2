#pragma once

#include "printing/database/ColumnFile.h"
#include "printing/database/ColumnKind.h"
#include "printing/database/ColumnSource.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>

// One column of a query object's current row, read and assigned as text. A binary large object
// read from the server stays in the client library's row buffer until it is asked for, and
// SaveToFile copies it to the file in chunks.
class DatabaseField {
public:
    // What the result's description tells about the column.
    struct Traits {
        ColumnKind kind = ColumnKind::Text;
        bool primaryKey = false;
        bool autoIncrement = false;
        bool isUnsigned = false;
    };

    // Column index of the result that source holds; name as the result calls it, column as its
    // table does.
    DatabaseField(ColumnSource& source, unsigned index, std::string name, std::string column,
                  Traits traits)
        : m_source(&source), m_index(index), m_name(std::move(name)), m_column(std::move(column)),
          m_kind(traits.kind), m_primaryKey(traits.primaryKey),
          m_autoIncrement(traits.autoIncrement), m_unsigned(traits.isUnsigned) {}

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

    // What the statements that write the row go by: the table's own name for the column, its
    // numbering and sign, whether the value was assigned since the row was read or last posted,
    // and the value the server holds, which identifies the row when it is posted or deleted.
    const std::string& ColumnName() const noexcept { return m_column; }
    bool IsAutoIncrement() const noexcept { return m_autoIncrement; }
    bool IsUnsigned() const noexcept { return m_unsigned; }
    bool IsModified() const noexcept { return m_modified; }
    bool OriginalIsNull() const noexcept { return m_originalNull; }
    const std::string& Original() const noexcept { return m_original; }

    // For the query object whose result holds the field: a value read from the server (while
    // pending, it is still in the client library's row buffer and the source gives it on
    // demand), and the assigned value become the server's once posted.
    void SetFromServer(bool null, std::string value, bool pending);
    void MarkPosted() noexcept;

private:
    ColumnSource* m_source;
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
