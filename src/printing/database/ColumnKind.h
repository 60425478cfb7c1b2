#pragma once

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
