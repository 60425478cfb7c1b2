#pragma once

#include <functional>
#include <string>
#include <string_view>

// What a field of a result reads its value from while the client library still holds it, and asks
// before the value is changed: the query object whose current row the field belongs to.
class ColumnSource {
public:
    // The whole value of the column of the current row.
    virtual std::string ReadColumn(unsigned index) = 0;
    // The value of the column of the current row, handed to write piece by piece.
    virtual void CopyColumn(unsigned index, const std::function<void(std::string_view)>& write) = 0;
    // Raises unless the current row is being inserted or edited.
    virtual void RequireEditing() = 0;

protected:
    ColumnSource() = default;
    ColumnSource(const ColumnSource&) = default;
    ColumnSource& operator=(const ColumnSource&) = default;
    ~ColumnSource() = default;
};
