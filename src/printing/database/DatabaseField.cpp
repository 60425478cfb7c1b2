/*
 * Keeps one column's current value and the value the server holds for a query's row. A blob's
 * contents stay in the query's row buffer while pending, and every assignment is first checked
 * with the source's RequireEditing.
 */
#include "printing/database/DatabaseField.h"

#include <string_view>

std::string DatabaseField::AsString() const {
    if (m_pending) {
        // A pending value is read afresh from the row buffer on each call and never cached here.
        return m_source->ReadColumn(m_index);
    }
    return m_null ? std::string() : m_value;
}

void DatabaseField::SetAsString(std::string value) {
    // Checked first: outside Insert or Edit this throws and the field is left unchanged.
    m_source->RequireEditing();
    m_value = std::move(value);
    m_null = false;
    m_pending = false;
    m_modified = true;
}

void DatabaseField::Clear() {
    m_source->RequireEditing();
    m_value.clear();
    m_null = true;
    m_pending = false;
    m_modified = true;
}

std::uintmax_t DatabaseField::SaveToFile(const std::filesystem::path& path) const {
    return WriteColumnFile(path, [this](const PieceWriter& write) {
        if (m_pending) {
            m_source->CopyColumn(m_index, write);
        } else {
            // A NULL value writes zero bytes, so the file is left empty.
            write(std::string_view(m_value.data(), m_null ? 0 : m_value.size()));
        }
    });
}

void DatabaseField::SetFromServer(bool null, std::string value, bool pending) {
    m_null = null;
    m_pending = pending;
    m_value = std::move(value);
    m_modified = false;
    m_originalNull = null;
    // A pending value keeps no text copy as its original.
    m_original = m_pending ? std::string() : m_value;
}

void DatabaseField::MarkPosted() noexcept {
    m_modified = false;
    m_originalNull = m_null;
    if (!m_pending) {
        // A pending value keeps the original it had, since its text was never copied out.
        m_original = m_value;
    }
}
