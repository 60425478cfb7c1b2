/*
 * Checks IniFile's reading and writing of settings files on any platform. Each case prepares bytes
 * with the fixture's Put, builds an IniFile on that path and calls ReadString or WriteString;
 * writes are then judged on the file's exact bytes through Contents, and through Names to show
 * that no temporary or extra file remains. Most cases are tables of rows run in one loop under
 * SCOPED_TRACE, each row rewriting the same App.ini, so a failure names its row. Reads cover name
 * matching, defaults, duplicates, length cuts, marks, line endings and UTF-16; writes cover
 * placement, line-ending choice, refusals and failing paths.
 */
#include "common/IniFile.h"

#include "IniFileFixture.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Joins times copies of piece; zero times gives an empty string. Used to build runs of multi-byte
// characters.
std::string Repeat(std::string_view piece, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) {
        out += piece;
    }
    return out;
}

// --- Reading -----------------------------------------------------------------------------------

TEST_F(IniFileTest, ReadMatchesNamesLooselyAndStripsBlanksAndQuotes) {
    struct Row {
        std::string content;
        std::string section;
        std::string key;
        std::string expected;
    };
    // Section and key names match regardless of case and surrounding blanks, in the file and in
    // the call; a value loses its blanks and then one pair of matching quotes, while a lone or
    // mismatched quote stays, and only the first '=' splits key from value.
    const std::vector<Row> rows = {
        {"[PARAMETROS]\ncnpj = 123 \n", "PARAMETROS", "CNPJ", "123"},
        {"[parametros]\r\nCNPJ=\"123\"\r\n", "Parametros", "cnpj", "123"},
        {"  [ Parametros ]  \n\tCnpj\t=\t'123'\t\n", "PARAMETROS", "CNPJ", "123"},
        {"[S]\nKEY = \" a b \" \n", "S", "KEY", " a b "},
        {"[S]\nKEY=\"\n", "S", "KEY", "\""},
        {"[S]\nKEY=\"abc'\n", "S", "KEY", "\"abc'"},
        {"[S]\nKEY='\"q\"'\n", "S", "KEY", "\"q\""},
        {"[S]\nKEY=a \"b\"\n", "S", "KEY", "a \"b\""},
        {"[S]\nKEY=\"\"\n", "S", "KEY", ""},
        {"[S]\nKEY=\n", "S", "KEY", ""},
        {"[S]\nKEY=a=b\n", "S", "KEY", "a=b"},
        {"[S]\nKEY=ação ünï\n", "S", "KEY", "ação ünï"},
        {"[S] ; trailing remark\nKEY=1\n", "S", "KEY", "1"},
        {"[S]\nKEY=1\n", " S ", " KEY\t", "1"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.content);
        const IniFile ini(Put("App.ini", row.content));
        EXPECT_EQ(ini.ReadString(row.section, row.key, "default"), row.expected);
    }
}

TEST_F(IniFileTest, ReadGivesDefaultWhenTheKeyIsNotThere) {
    // None of these contents holds a usable key CNPJ inside section S, so every read falls back to
    // the default.
    const std::vector<std::string> contents = {
        "",
        "[OUTRA]\nCNPJ=1\n",               // key in another section
        "[S]\nAPAGAR=N\n",                 // section without the key
        "CNPJ=1\n[S]\n",                   // key before any section
        "[S]\nCNPJ\n",                     // no '=' on the line
        "[S]\n;CNPJ=1\n#CNPJ=1\n",         // commented out
        "[S\nCNPJ=1\n",                    // broken header starts no section
        "[SS]\nCNPJ=1\n[S2]\nCNPJ=2\n",    // similar names only
        "[S]\nCNPJX=1\nX CNPJ=2\nCNP=3\n", // similar keys only
    };
    for (const auto& content : contents) {
        SCOPED_TRACE(content);
        const IniFile ini(Put("App.ini", content));
        EXPECT_EQ(ini.ReadString("S", "CNPJ", "padrão"), "padrão");
    }

    fs::create_directory(m_dir / "folder");
    // A missing file, a missing folder and a directory in place of the file all read as the
    // default, with no error raised.
    for (const fs::path& path :
         {m_dir / "missing.ini", m_dir / "nowhere" / "App.ini", m_dir / "folder"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(IniFile(path).ReadString("S", "CNPJ", "padrão"), "padrão");
    }
}

TEST_F(IniFileTest, ReadTakesTheFirstDuplicate) {
    // Names match regardless of case, so k is a second K and [s] a second [S]; the value comes
    // from the first key line of the first such section.
    const IniFile ini(Put("App.ini", "[S]\nK=first\nk=second\n[s]\nK=third\nL=later\n"));
    EXPECT_EQ(ini.ReadString("S", "K", ""), "first");
    // Only the first section of a name is searched.
    EXPECT_EQ(ini.ReadString("S", "L", "none"), "none");
}

TEST_F(IniFileTest, ReadCutsLongValuesAtWholeCharacters) {
    const std::string emoji = "\xF0\x9F\x98\x80"; // U+1F600: four bytes, two UTF-16 units
    const std::string euro = "\xE2\x82\xAC";      // U+20AC: three bytes, one unit
    struct Row {
        std::string name;
        std::string value;
        std::string expected;
    };
    // Values are cut to 2047 UTF-16 units, never inside a character. For example, 2046 x plus the
    // emoji would need 2048 units, so the emoji is dropped; 2045 x plus it is exactly 2047. 1023
    // emoji fill 2046 units, and a 1024th would pass the limit. Each euro sign is one unit, so
    // 2047 of them, 6141 bytes, stay whole. Quotes are removed before the cut.
    const std::vector<Row> rows = {
        {"ascii over", std::string(3000, 'x'), std::string(2047, 'x')},
        {"ascii exact", std::string(2047, 'x'), std::string(2047, 'x')},
        {"pair would straddle", std::string(2046, 'x') + emoji + "yy", std::string(2046, 'x')},
        {"pair fits exactly", std::string(2045, 'x') + emoji + "yy",
         std::string(2045, 'x') + emoji},
        {"pairs only", Repeat(emoji, 1100), Repeat(emoji, 1023)},
        {"three-byte exact", Repeat(euro, 2047), Repeat(euro, 2047)},
        {"three-byte over", Repeat(euro, 2048), Repeat(euro, 2047)},
        {"quotes go first", "\"" + std::string(3000, 'x') + "\"", std::string(2047, 'x')},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const IniFile ini(Put("App.ini", "[S]\r\nK=" + row.value + "\r\n"));
        EXPECT_EQ(ini.ReadString("S", "K", ""), row.expected);
    }
}

TEST_F(IniFileTest, ReadHandlesBomAndLineEndings) {
    // A UTF-8 mark is skipped, blank lines are passed over, and CRLF, LF and lone CR may be mixed
    // in one file; the last line may have no ending.
    const std::vector<std::string> contents = {
        "\xEF\xBB\xBF[S]\r\nK=v\r\n",
        "\xEF\xBB\xBF[S]\nK=v",
        "[S]\nK=v\n",
        "[S]\r\nK=v",
        "[S]\nX=1\r\nK=v\r\n",
        "\r\n\r\n[S]\r\n\r\nK=v\r\n\r\n",
        // A lone CR ends a line wherever it is, the last line's end included.
        "[S]\r\nK=v\r",
        "[S]\rK=v\r",
        "[S]\rK=v",
        "[S]\nK=v\r\n\r",
        "\r[S]\r\rK=v\r\r",
        "[S]\r\nK=v\rX=1\r\n",
    };
    for (const auto& content : contents) {
        SCOPED_TRACE(content);
        const IniFile ini(Put("App.ini", content));
        EXPECT_EQ(ini.ReadString("S", "K", ""), "v");
    }
}

// The text in UTF-16, in the given byte order, behind its byte-order mark: what Windows Notepad
// writes when a file is saved as "Unicode" (LE) or "Unicode big endian".
std::string Utf16WithMark(const std::u16string& text, bool bigEndian) {
    // The mark is the unit 0xFEFF in the chosen order; big endian puts each unit's high byte
    // first, so u'é' (0x00E9) becomes 00 E9, and little endian gives E9 00.
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char16_t unit : text) {
        const auto high = static_cast<char>(unit >> 8);
        const auto low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

// A "Unicode" settings file is read in its own encoding, and a write rewrites it in that same
// encoding, behind its mark, every other line as it was.
TEST_F(IniFileTest, Utf16FilesAreReadAndRewrittenInTheirOwnEncoding) {
    // The printer emoji lies beyond the 16-bit range, so it is a surrogate pair: it checks that a
    // pair becomes one UTF-8 character on reading and two units again on writing.
    const std::u16string before = u"[PARAMETROS]\r\nCNPJ=00123456000191\r\nAPAGAR=S\r\n"
                                  u"NOTA=Impressão \U0001F5A8\r\n";
    const std::u16string after = u"[PARAMETROS]\r\nCNPJ=11222333000181\r\nAPAGAR=S\r\n"
                                 u"NOTA=Impressão \U0001F5A8\r\nNOVA=ç\r\n";
    for (const bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "big endian" : "little endian");
        IniFile ini(Put("App.ini", Utf16WithMark(before, bigEndian)));

        EXPECT_EQ(ini.ReadString("PARAMETROS", "CNPJ", ""), "00123456000191");
        EXPECT_EQ(ini.ReadString("parametros", "apagar", ""), "S");
        EXPECT_EQ(ini.ReadString("PARAMETROS", "NOTA", ""), "Impressão \U0001F5A8");

        // One write replaces a line in place, the other adds a key at the end of the section, both
        // with CRLF like the lines around them.
        ini.WriteString("PARAMETROS", "CNPJ", "11222333000181");
        ini.WriteString("PARAMETROS", "NOVA", "ç");

        EXPECT_EQ(Contents(m_dir / "App.ini"), Utf16WithMark(after, bigEndian));
        EXPECT_EQ(ini.ReadString("PARAMETROS", "CNPJ", ""), "11222333000181");
    }
}

// What does not make a whole UTF-16 character (a lone surrogate, an odd last byte) reads as
// U+FFFD, and the rest of the file still reads.
TEST_F(IniFileTest, Utf16DamageReadsAsReplacementCharacters) {
    // Builds, in little endian: the mark and "[S]\r\nK=a", the unit 0xD800 with no low surrogate
    // after it, then "b\r\nL=ok" without a second mark, then one stray byte.
    std::string bytes = Utf16WithMark(u"[S]\r\nK=a", false);
    bytes += std::string("\x00\xD8", 2); // a high surrogate with nothing after it
    bytes += Utf16WithMark(u"b\r\nL=ok", false).substr(2);
    bytes += "x"; // an odd last byte
    const IniFile ini(Put("App.ini", bytes));
    // EF BF BD is U+FFFD in UTF-8: each damaged piece becomes one replacement character inside the
    // value it broke.
    EXPECT_EQ(ini.ReadString("S", "K", ""), "a\xEF\xBF\xBD"
                                            "b");
    EXPECT_EQ(ini.ReadString("S", "L", ""), "ok\xEF\xBF\xBD");
}

// Each ReadString reads the path again, so a rewrite and a removal show at once in the next read.
TEST_F(IniFileTest, ReadSeesTheFileAsItIsNow) {
    const fs::path path = Put("App.ini", "[S]\nK=old\n");
    const IniFile ini(path);
    EXPECT_EQ(ini.ReadString("S", "K", ""), "old");
    Put("App.ini", "[S]\nK=new\n");
    EXPECT_EQ(ini.ReadString("S", "K", ""), "new");
    fs::remove(path);
    EXPECT_EQ(ini.ReadString("S", "K", "gone"), "gone");
}

// --- Writing -----------------------------------------------------------------------------------

TEST_F(IniFileTest, WritesANewFileWithCrlf) {
    // With no file yet, the writes create it with CRLF endings and no mark, one header for the
    // section and the keys in the order written.
    IniFile ini(m_dir / "App.ini");
    ini.WriteString("PARAMETROS", "CNPJ", "12345678000190");
    ini.WriteString("PARAMETROS", "APAGAR", "N");
    ini.WriteString("PARAMETROS", "ADOBE", "N");
    ini.WriteString("PARAMETROS", "SUMATRA", "S");
    EXPECT_EQ(Contents(m_dir / "App.ini"),
              "[PARAMETROS]\r\nCNPJ=12345678000190\r\nAPAGAR=N\r\nADOBE=N\r\nSUMATRA=S\r\n");
    EXPECT_EQ(ini.ReadString("parametros", "cnpj", ""), "12345678000190");
    EXPECT_EQ(Names(m_dir), std::set<std::string>{"App.ini"});
}

TEST_F(IniFileTest, ReplacesOnlyTheKeyLine) {
    // The first key line that matches, despite its blanks, quotes and case, is replaced by a plain
    // KEY=value line using the name as passed; the later duplicate cnpj=222, the mark, the
    // comments and the unended last line stay byte for byte.
    const std::string before = "\xEF\xBB\xBF; Servidor de impressao\r\n"
                               "[GERAL]\r\n"
                               "CNPJ=99\r\n"
                               "\r\n"
                               "[ parametros ]\r\n"
                               "# CNPJ antigo: 1\r\n"
                               "  Cnpj = \"111\"  \r\n"
                               "APAGAR=S\r\n"
                               "cnpj=222\r\n"
                               "\r\n"
                               "[OUTRA]\r\n"
                               "X=1";
    const std::string after = "\xEF\xBB\xBF; Servidor de impressao\r\n"
                              "[GERAL]\r\n"
                              "CNPJ=99\r\n"
                              "\r\n"
                              "[ parametros ]\r\n"
                              "# CNPJ antigo: 1\r\n"
                              "CNPJ=12345678000190\r\n"
                              "APAGAR=S\r\n"
                              "cnpj=222\r\n"
                              "\r\n"
                              "[OUTRA]\r\n"
                              "X=1";
    const fs::path path = Put("App.ini", before);
    IniFile ini(path);
    ini.WriteString("PARAMETROS", "CNPJ", "12345678000190");
    EXPECT_EQ(Contents(path), after);
    EXPECT_EQ(ini.ReadString("PARAMETROS", "CNPJ", ""), "12345678000190");
}

TEST_F(IniFileTest, PlacesEachWriteWhereItBelongs) {
    struct Row {
        std::string name;
        std::string before;
        std::string section;
        std::string key;
        std::string after;
    };
    // A new key goes after the section's last non-blank line, comments included, before any gap. A
    // new section goes at the end of the file and uses the first line ending found, or CRLF when
    // there is none. A last line without an ending gets one before anything is added after it.
    const std::vector<Row> rows = {
        {"key replaced on a last line without ending", "[A]\nx=1", "A", "X", "[A]\nX=2"},
        {"key added before the gap to the next section", "[A]\r\nx=1\r\n\r\n[B]\r\ny=1\r\n", "A",
         "z", "[A]\r\nx=1\r\nz=2\r\n\r\n[B]\r\ny=1\r\n"},
        {"key added after a closing comment", "[A]\nx=1\n; end of A\n\n[B]\n", "A", "z",
         "[A]\nx=1\n; end of A\nz=2\n\n[B]\n"},
        {"key added to an empty section", "[A]\n\n[B]\ny=1\n", "a", "z", "[A]\nz=2\n\n[B]\ny=1\n"},
        {"key added to the last section without ending", "[A]\nx=1", "A", "z", "[A]\nx=1\nz=2\n"},
        {"key added to the first of two same sections", "[A]\nx=1\n[B]\n[A]\nz=0\n", "A", "z",
         "[A]\nx=1\nz=2\n[B]\n[A]\nz=0\n"},
        {"section added to a CRLF file", "[A]\r\nx=1\r\n", "B", "y",
         "[A]\r\nx=1\r\n[B]\r\ny=2\r\n"},
        {"section added to an LF file without ending", "[A]\nx=1", "B", "y",
         "[A]\nx=1\n[B]\ny=2\n"},
        {"section added to a file without line endings", "; only", "B", "y",
         "; only\r\n[B]\r\ny=2\r\n"},
        {"section added to an empty file", "", "B", "y", "[B]\r\ny=2\r\n"},
        {"first line ending decides", "[A]\nx=1\r\n", "B", "y", "[A]\nx=1\r\n[B]\ny=2\n"},
        {"byte-order mark kept", "\xEF\xBB\xBF[A]\nx=1\n", "A", "z", "\xEF\xBB\xBF[A]\nx=1\nz=2\n"},
        {"byte-order mark alone", "\xEF\xBB\xBF", "B", "y", "\xEF\xBB\xBF[B]\r\ny=2\r\n"},
        {"names written without surrounding blanks", "", " B ", "\ty ", "[B]\r\ny=2\r\n"},
        {"key added after a last line ending in a lone CR", "[A]\r\nx=1\r", "A", "z",
         "[A]\r\nx=1\rz=2\r\n"},
        {"key replaced on a line ending in a lone CR", "[A]\r\nx=1\r\ry=1\r\n", "A", "x",
         "[A]\r\nx=2\r\ry=1\r\n"},
        {"section added to a file of lone CRs", "[A]\rx=1\r", "B", "y", "[A]\rx=1\r[B]\ry=2\r"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const fs::path path = Put("App.ini", row.before);
        IniFile ini(path);
        // Every row writes "2", then reads it back, so the new or changed line is also found by
        // the reader.
        ini.WriteString(row.section, row.key, "2");
        EXPECT_EQ(Contents(path), row.after);
        EXPECT_EQ(ini.ReadString(row.section, row.key, ""), "2");
    }
}

// A value on a line that ends in a lone CR is read without the CR, and a write of another key
// leaves it as it was read.
TEST_F(IniFileTest, AValueBeforeALoneCrStaysThroughAWrite) {
    struct Row {
        std::string name;
        std::string before;
    };
    // A lone CR ends the line, so it is not part of the value, and a blank before it is stripped;
    // the later writes must leave CNPJ readable as the same number.
    const std::vector<Row> rows = {
        {"last line", "[PARAMETROS]\r\nCNPJ=12345678000190\r"},
        {"last line with a blank before the CR", "[PARAMETROS]\r\nCNPJ=12345678000190 \r"},
        {"middle line", "[PARAMETROS]\r\nCNPJ=12345678000190\rAPAGAR=S\r\n"},
        {"lone CRs only", "[PARAMETROS]\rCNPJ=12345678000190\r"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const fs::path path = Put("App.ini", row.before);
        IniFile ini(path);
        EXPECT_EQ(ini.ReadString("PARAMETROS", "CNPJ", ""), "12345678000190");
        ini.WriteString("PARAMETROS", "SUMATRA", "S");
        EXPECT_EQ(ini.ReadString("PARAMETROS", "CNPJ", ""), "12345678000190");
        ini.WriteString("PARAMETROS", "ADOBE", "N");
        EXPECT_EQ(ini.ReadString("PARAMETROS", "CNPJ", ""), "12345678000190");
        EXPECT_EQ(ini.ReadString("PARAMETROS", "SUMATRA", ""), "S");
        EXPECT_EQ(ini.ReadString("PARAMETROS", "ADOBE", ""), "N");
    }
}

TEST_F(IniFileTest, RefusesWhatWouldBreakTheFile) {
    struct Row {
        std::string section;
        std::string key;
        std::string value;
    };
    // Values with CR or LF, keys with a line break or '=', and sections with a line break or ']'
    // could not be read back as written.
    const std::vector<Row> rows = {
        {"S", "K", "a\r\nb"}, {"S", "K", "a\nb"},  {"S", "K", "a\rb"}, {"S", "K\n", "v"},
        {"S", "K=1", "v"},    {"S\r\n", "K", "v"}, {"S]x", "K", "v"},
    };
    const std::string original = "[S]\r\nK=old\r\n";
    const fs::path existing = Put("App.ini", original);
    const fs::path missing = m_dir / "New.ini";
    for (const auto& row : rows) {
        SCOPED_TRACE(row.section + "|" + row.key + "|" + row.value);
        IniFile ini(existing);
        // Each refusal raises the same message as a failed write, leaves the existing file's bytes
        // as they were and, by the Names check below, creates no New.ini.
        EXPECT_EQ(TryWrite(ini, row.section, row.key, row.value), Expected(existing));
        EXPECT_EQ(Contents(existing), original);
        IniFile fresh(missing);
        EXPECT_EQ(TryWrite(fresh, row.section, row.key, row.value), Expected(missing));
    }
    EXPECT_EQ(Names(m_dir), std::set<std::string>{"App.ini"});
}

TEST_F(IniFileTest, FailsWhenThePathCannotHoldAFile) {
    fs::create_directory(m_dir / "folder");
    Put("plain", "data");
    // No file can be made at these paths; each write must fail with the usual message and alter
    // nothing there.
    const std::vector<fs::path> paths = {
        m_dir / "nowhere" / "App.ini", // folder missing
        m_dir / "folder",              // a directory
        m_dir / "plain" / "App.ini",   // below a regular file
    };
    for (const auto& path : paths) {
        SCOPED_TRACE(path);
        IniFile ini(path);
        EXPECT_EQ(TryWrite(ini, "S", "K", "v"), Expected(path));
    }
    // The folder stays an empty folder, the plain file keeps its bytes and no other name appears.
    EXPECT_TRUE(fs::is_directory(m_dir / "folder"));
    EXPECT_TRUE(fs::is_empty(m_dir / "folder"));
    EXPECT_EQ(Contents(m_dir / "plain"), "data");
    EXPECT_EQ(Names(m_dir), (std::set<std::string>{"folder", "plain"}));
}

} // namespace
