#include "printing/database/RowIdentity.h"

#include "ColumnSourceFake.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// A row read from the server: the fields' values as read, a NULL where the value is nullptr.
class RowIdentityTest : public ::testing::Test {
protected:
    void Add(const std::string& name, ColumnKind kind, const char* value, bool primaryKey = false,
             bool isUnsigned = false) {
        DatabaseField::Traits traits;
        traits.kind = kind;
        traits.primaryKey = primaryKey;
        traits.isUnsigned = isUnsigned;
        m_fields.emplace_back(m_row, static_cast<unsigned>(m_fields.size()), name, name, traits);
        m_fields.back().SetFromServer(value == nullptr, value != nullptr ? value : "",
                                      kind == ColumnKind::Blob && value != nullptr);
    }

    ColumnSourceFake m_row;
    std::vector<DatabaseField> m_fields;
};

// A key finds the row by equality of its columns alone, each value bound as its own type.
TEST_F(RowIdentityTest, FindsARowByItsKey) {
    Add("NOME", ColumnKind::Text, "relatório");
    Add("ID", ColumnKind::Integer, "7", true, true);
    Add("ARQUIVO", ColumnKind::Blob, "%PDF");
    Add("SEQ", ColumnKind::Integer, "-2", true);

    std::vector<BoundValue> values{{false, "novo", ColumnKind::BinaryText, false}};
    EXPECT_EQ(RowCondition(m_fields, values), " WHERE `ID`=? AND `SEQ`=?");
    ASSERT_EQ(values.size(), 3U);
    EXPECT_EQ(values[0].text, "novo");
    EXPECT_EQ(values[1].text, "7");
    EXPECT_EQ(values[1].kind, ColumnKind::Integer);
    EXPECT_TRUE(values[1].isUnsigned);
    EXPECT_EQ(values[2].text, "-2");
    EXPECT_FALSE(values[2].isUnsigned);
    EXPECT_TRUE(IdentifiedByKey(m_fields));
}

// Without a key, every column that can be compared takes part, NULL-safe; text also byte for
// byte, since a collation takes other text as equal; the first such row.
TEST_F(RowIdentityTest, FindsARowWithoutKeyByItsComparableValues) {
    Add("NOME", ColumnKind::Text, "Ação");
    Add("ARQUIVO", ColumnKind::Blob, "%PDF");
    Add("QTD", ColumnKind::Integer, nullptr);
    Add("EXTRA", ColumnKind::Other, "{}");
    Add("CO`D", ColumnKind::BinaryText, "\x01");

    std::vector<BoundValue> values;
    EXPECT_EQ(RowCondition(m_fields, values),
              " WHERE `NOME`<=>? AND CAST(CONVERT(`NOME` USING utf8mb4) AS BINARY)<=>CAST(? AS "
              "BINARY) AND `QTD`<=>? AND `CO``D`<=>? LIMIT 1");
    ASSERT_EQ(values.size(), 4U);
    EXPECT_EQ(values[0].text, "Ação");
    EXPECT_EQ(values[1].text, "Ação");
    EXPECT_TRUE(values[2].null);
    EXPECT_EQ(values[3].text, "\x01");
    EXPECT_EQ(values[3].kind, ColumnKind::BinaryText);
    EXPECT_FALSE(IdentifiedByKey(m_fields));
}

// An edited row is found by the values it was read with, not the ones assigned.
TEST_F(RowIdentityTest, GoesByTheValuesRead) {
    Add("ID", ColumnKind::Integer, "7", true);
    Add("IMPRIMIR", ColumnKind::Text, "S");
    const std::string before = RowIdentityText(m_fields);
    m_row.editing = true;
    m_fields[0].SetAsString("8");
    m_fields[1].SetAsString("N");

    std::vector<BoundValue> values;
    RowCondition(m_fields, values);
    ASSERT_EQ(values.size(), 1U);
    EXPECT_EQ(values[0].text, "7");
    EXPECT_EQ(RowIdentityText(m_fields), before);
}

// The identity tells rows apart that differ only in a NULL against empty text or the word NULL,
// or in where the text of one column ends and the next begins, even text that looks like the
// identity's own separators.
TEST(RowIdentityTextTest, TellsApartRowsThatLookAlike) {
    struct Row {
        const char* a;
        const char* b;
    };
    const Row rows[] = {
        {"", "x"},   {nullptr, "x"},  {"NULL", "x"},   {"ab", "c"},
        {"a", "bc"}, {"a\nB=b", "c"}, {"a", "b\nB=c"},
    };
    ColumnSourceFake source;
    std::vector<std::string> identities;
    for (const Row& row : rows) {
        std::vector<DatabaseField> fields;
        for (const char* value : {row.a, row.b}) {
            fields.push_back(source.Field(static_cast<unsigned>(fields.size()),
                                          fields.empty() ? "A" : "B", ColumnKind::Text));
            fields.back().SetFromServer(value == nullptr, value != nullptr ? value : "", false);
        }
        identities.push_back(RowIdentityText(fields));
    }
    for (std::size_t i = 0; i < identities.size(); ++i) {
        for (std::size_t j = i + 1; j < identities.size(); ++j) {
            EXPECT_NE(identities[i], identities[j]) << "rows " << i << " and " << j;
        }
    }
}

} // namespace
