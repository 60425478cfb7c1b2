#include "ColumnSourceFake.h"
#include "common/Utf8Path.h"
#include "support/FileContent.h"
#include "support/TemporaryDirectory.h"

#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>

namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// A value the client library still holds is read from the row whenever it is asked for; one
// assigned is the field's own from then on.
TEST(DatabaseFieldTest, ReadsAPendingValueFromItsRowUntilAssigned) {
    ColumnSourceFake row;
    row.held = {"%PDF-1.4 documento"};
    DatabaseField field = row.Field(0, "ARQUIVO", ColumnKind::Blob);
    field.SetFromServer(false, std::string(), true);

    EXPECT_EQ(field.AsString(), "%PDF-1.4 documento");
    row.held[0] = "%PDF-1.7 outro";
    EXPECT_EQ(field.AsString(), "%PDF-1.7 outro");
    EXPECT_EQ(row.reads, 2);

    row.editing = true;
    field.SetAsString("novo");
    row.held[0] = "mudou no servidor";
    EXPECT_EQ(field.AsString(), "novo");
    EXPECT_EQ(row.reads, 2);
    EXPECT_TRUE(field.IsModified());
}

// The value read identifies the row until the assigned one is posted, a NULL as such.
TEST(DatabaseFieldTest, KeepsTheValueReadUntilPosted) {
    ColumnSourceFake row;
    row.editing = true;
    DatabaseField field = row.Field(0, "IMPRIMIR", ColumnKind::Text);
    field.SetFromServer(false, "S", false);

    field.SetAsString("N");
    EXPECT_EQ(field.Original(), "S");
    field.MarkPosted();
    EXPECT_EQ(field.Original(), "N");
    EXPECT_FALSE(field.IsModified());

    field.Clear();
    EXPECT_TRUE(field.IsNull());
    EXPECT_EQ(field.AsString(), "");
    EXPECT_FALSE(field.OriginalIsNull());
    field.MarkPosted();
    EXPECT_TRUE(field.OriginalIsNull());
}

// Outside an insertion or an edit the row refuses assignments, and the field stays as it was.
TEST(DatabaseFieldTest, AssignmentsNeedTheRowInEditing) {
    ColumnSourceFake row;
    DatabaseField field = row.Field(0, "IMPRIMIR", ColumnKind::Text);
    field.SetFromServer(false, "S", false);

    EXPECT_THROW(field.SetAsString("N"), DatabaseError);
    EXPECT_THROW(field.Clear(), DatabaseError);

    EXPECT_EQ(field.AsString(), "S");
    EXPECT_FALSE(field.IsNull());
    EXPECT_FALSE(field.IsModified());
}

class DatabaseFieldFileTest : public ::testing::Test {
protected:
    TemporaryDirectory m_folder;
    std::filesystem::path m_file = m_folder.path() / "documento.pdf";
    ColumnSourceFake m_row;
};

// The file holds the value, whether it comes from the row in pieces or from the field, and
// replaces what the file held; NULL gives an empty file.
TEST_F(DatabaseFieldFileTest, WritesTheValueOverTheFile) {
    m_row.held = {"%PDF-1.4 dez bytes e mais"};
    DatabaseField blob = m_row.Field(0, "ARQUIVO", ColumnKind::Blob);
    blob.SetFromServer(false, std::string(), true);
    WriteFileBytes(m_file, std::string(100, 'x'));

    EXPECT_EQ(blob.SaveToFile(m_file), m_row.held[0].size());
    EXPECT_EQ(ReadFileBytes(m_file), m_row.held[0]);

    DatabaseField text = m_row.Field(1, "NOME", ColumnKind::Text);
    text.SetFromServer(false, "relatório", false);
    EXPECT_EQ(text.SaveToFile(m_file), std::string("relatório").size());
    EXPECT_EQ(ReadFileBytes(m_file), "relatório");

    DatabaseField null = m_row.Field(2, "VAZIO", ColumnKind::Blob);
    null.SetFromServer(true, std::string(), false);
    EXPECT_EQ(null.SaveToFile(m_file), 0U);
    EXPECT_TRUE(std::filesystem::exists(m_file));
    EXPECT_EQ(ReadFileBytes(m_file), "");
}

// A row that fails halfway through the value takes the partial file away, and its own error
// comes through.
TEST_F(DatabaseFieldFileTest, LeavesNoPartialFileWhenTheRowFails) {
    m_row.held = {"%PDF-1.4 documento interrompido"};
    m_row.failAfterPieces = 2;
    DatabaseField blob = m_row.Field(0, "ARQUIVO", ColumnKind::Blob);
    blob.SetFromServer(false, std::string(), true);

    EXPECT_THROW(blob.SaveToFile(m_file), DatabaseError);
    EXPECT_FALSE(std::filesystem::exists(m_file));
}

// A file that cannot be made is the file's failure, named for the operator.
TEST_F(DatabaseFieldFileTest, NamesTheFileItCannotWrite) {
    const std::filesystem::path missing = m_folder.path() / "sem-pasta" / "documento.pdf";
    DatabaseField text = m_row.Field(0, "NOME", ColumnKind::Text);
    text.SetFromServer(false, "conteúdo", false);
    try {
        text.SaveToFile(missing);
        ADD_FAILURE() << "no error for a file in a missing folder";
    } catch (const FileWriteError& error) {
        EXPECT_THAT(error.what(), StartsWith("Não foi possível gravar o arquivo "));
        EXPECT_THAT(error.what(), HasSubstr(Utf8FromPath(missing) + ": "));
    }
    EXPECT_FALSE(std::filesystem::exists(missing));
}

} // namespace
