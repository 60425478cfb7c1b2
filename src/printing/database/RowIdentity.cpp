#include "printing/database/RowIdentity.h"

#include "printing/database/SqlNames.h"

#include <algorithm>

namespace {

// Whether the column takes part in identifying a row that has no key.
bool Identifies(ColumnKind kind) {
    return kind != ColumnKind::Blob && kind != ColumnKind::Other;
}

BoundValue OriginalValue(const DatabaseField& field) {
    return BoundValue{field.OriginalIsNull(), field.Original(), field.Kind(), field.IsUnsigned()};
}

// The fields that identify the row: the key's, or else every one that can be compared.
std::vector<const DatabaseField*> IdentifyingFields(const std::vector<DatabaseField>& fields) {
    std::vector<const DatabaseField*> keys;
    for (const DatabaseField& field : fields) {
        if (field.IsPrimaryKey()) {
            keys.push_back(&field);
        }
    }
    if (!keys.empty()) {
        return keys;
    }
    for (const DatabaseField& field : fields) {
        if (Identifies(field.Kind())) {
            keys.push_back(&field);
        }
    }
    return keys;
}

} // namespace

bool IdentifiedByKey(const std::vector<DatabaseField>& fields) {
    return std::any_of(fields.begin(), fields.end(),
                       [](const DatabaseField& field) { return field.IsPrimaryKey(); });
}

std::string RowCondition(const std::vector<DatabaseField>& fields,
                         std::vector<BoundValue>& values) {
    std::string condition;
    auto add = [&condition](const std::string& test) {
        condition += (condition.empty() ? " WHERE " : " AND ") + test;
    };
    const std::vector<const DatabaseField*> identifying = IdentifyingFields(fields);
    const bool byKey = !identifying.empty() && identifying.front()->IsPrimaryKey();
    for (const DatabaseField* field : identifying) {
        const std::string column = QuoteName(field->ColumnName());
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

std::string RowIdentityText(const std::vector<DatabaseField>& fields) {
    std::string identity;
    for (const DatabaseField* field : IdentifyingFields(fields)) {
        identity += field->ColumnName();
        identity += field->OriginalIsNull()
                        ? "=NULL"
                        : "=" + std::to_string(field->Original().size()) + ":" + field->Original();
        identity += '\n';
    }
    return identity;
}
