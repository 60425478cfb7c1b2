#pragma once

#include "printing/database/ColumnSource.h"
#include "printing/database/DatabaseErrors.h"
#include "printing/database/DatabaseField.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// A query's current row as its fields see it, without a server: the values the client library
// would still hold, handed over in small pieces, and whether the row may be changed.
class ColumnSourceFake : public ColumnSource {
public:
    std::vector<std::string> held; // per column index
    bool editing = false;
    std::size_t pieceSize = 3;
    // CopyColumn fails as the server would after handing over this many pieces; -1: never.
    int failAfterPieces = -1;
    int reads = 0;

    std::string ReadColumn(unsigned index) override {
        ++reads;
        return held.at(index);
    }

    void CopyColumn(unsigned index, const std::function<void(std::string_view)>& write) override {
        const std::string& value = held.at(index);
        int pieces = 0;
        for (std::size_t offset = 0; offset < value.size(); offset += pieceSize) {
            if (pieces++ == failAfterPieces) {
                throw DatabaseError("Lost connection to server during query", 2013);
            }
            write(std::string_view(value).substr(offset, pieceSize));
        }
    }

    void RequireEditing() override {
        if (!editing) {
            throw DatabaseError("O registro não está em inclusão nem em alteração", 0);
        }
    }

    // A field of this row: column index, named name in the result and in its table.
    DatabaseField Field(unsigned index, const std::string& name, ColumnKind kind,
                        bool primaryKey = false) {
        DatabaseField::Traits traits;
        traits.kind = kind;
        traits.primaryKey = primaryKey;
        return DatabaseField(*this, index, name, name, traits);
    }
};
