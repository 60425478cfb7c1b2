#pragma once

#include "printing/database/DatabaseField.h"
#include "printing/database/StatementBinds.h"

#include <string>
#include <vector>

// How a row of a result is found again on the server to be changed or deleted, from the fields as
// they were read. By the table's primary key, whatever its name and type; without one, by the
// original values of all its columns but binary large objects and JSON or spatial ones, each
// compared as its own type (text byte for byte), the first such row.

// Whether the row is identified by the table's primary key.
bool IdentifiedByKey(const std::vector<DatabaseField>& fields);

// " WHERE ..." finding the row (and " LIMIT 1" without a key); the values of its "?" are appended
// to values.
std::string RowCondition(const std::vector<DatabaseField>& fields, std::vector<BoundValue>& values);

// The identifying columns and their original values as one text, equal for the same row read
// again.
std::string RowIdentityText(const std::vector<DatabaseField>& fields);
