#pragma once

#include "printing/DatabaseError.h"

// A change to the current row found no row with its key: the row was deleted on the server since
// it was read.
class RowGoneError : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};
