#include "printing/database/NamedParameters.h"

#include "printing/database/DatabaseErrors.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The server text and which parameter each "?" stands for. Every parameter is given its own name
// as value, so the values read back per "?" name the parameters in their order.
TEST(NamedParametersTest, ReplacesEachParameterOutsideQuotedText) {
    struct Case {
        const char* sql;
        const char* serverSql;
        std::vector<std::string> names; // one per "?", as the value reads back
    };
    const Case cases[] = {
        {"SELECT * FROM impressoras_remotas WHERE CNPJ=:CNPJ AND COMPUTADOR=:COMPUTADOR",
         "SELECT * FROM impressoras_remotas WHERE CNPJ=? AND COMPUTADOR=?",
         {"CNPJ", "COMPUTADOR"}},
        {"SELECT 1", "SELECT 1", {}},
        {"", "", {}},
        // A name used again is the same parameter, whatever the case of its letters.
        {"WHERE a=:X OR b=:Y OR c=:X", "WHERE a=? OR b=? OR c=?", {"X", "Y", "X"}},
        {"WHERE a=:Cnpj OR b=:CNPJ", "WHERE a=? OR b=?", {"CNPJ", "CNPJ"}},
        // A name is letters, digits and underscores: punctuation ends it.
        {"VALUES(:A,:B);", "VALUES(?,?);", {"A", "B"}},
        {":A+:B-1", "?+?-1", {"A", "B"}},
        {"x=:COD_2x AND y=:9", "x=? AND y=?", {"COD_2x", "9"}},
        // A colon without a name after it stays; of two colons, the second starts the name.
        {"a : b, c: d, e:", "a : b, c: d, e:", {}},
        {"a::B", "a:?", {"B"}},
        // Quoted text keeps its colons, in each of the three quotes.
        {"WHERE a=':X' AND b=:Y", "WHERE a=':X' AND b=?", {"Y"}},
        {"SELECT \":X\", `:Y` FROM t WHERE c=:Z", "SELECT \":X\", `:Y` FROM t WHERE c=?", {"Z"}},
        // Another quote character inside quoted text neither opens nor closes it.
        {"WHERE a='\":X' AND b=\"'`:Y\" AND c=:Z", "WHERE a='\":X' AND b=\"'`:Y\" AND c=?", {"Z"}},
        // A backslash takes the next character along inside '...' and "...", not inside `...`.
        {R"(WHERE a='it\'s :X' AND b=:Y)", R"(WHERE a='it\'s :X' AND b=?)", {"Y"}},
        {R"(SELECT "a\":X", :Y)", R"(SELECT "a\":X", ?)", {"Y"}},
        {R"(SELECT `a\`, :X)", R"(SELECT `a\`, ?)", {"X"}},
        // A doubled quote closes the text and opens it again: still inside.
        {"WHERE a='it''s :X' AND b=:Y", "WHERE a='it''s :X' AND b=?", {"Y"}},
        // Quoted text goes on across lines.
        {"WHERE a='linha\n:X' AND b=:Y", "WHERE a='linha\n:X' AND b=?", {"Y"}},
        // Text whose quote is never closed holds no parameter to its end.
        {"WHERE a=':X AND b=:Y", "WHERE a=':X AND b=:Y", {}},
        // Comments are not told apart: a name in one is a parameter too.
        {"-- :X\nSELECT :Y", "-- ?\nSELECT ?", {"X", "Y"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        NamedParameters params(c.sql);
        for (const std::string& name : c.names) {
            params.Value(name) = name;
        }
        EXPECT_EQ(params.ServerSql(), c.serverSql);
        ASSERT_EQ(params.PlaceholderCount(), c.names.size());
        for (std::size_t i = 0; i < c.names.size(); ++i) {
            EXPECT_EQ(params.ValueAt(i), c.names[i]) << "placeholder " << i;
        }
    }
}

// A name the text does not hold is the operator's error, in their words; a text without
// parameters has none to give.
TEST(NamedParametersTest, RefusesAnUnknownName) {
    for (const char* sql : {"WHERE a=:A", "SELECT ':B'", ""}) {
        SCOPED_TRACE(sql);
        NamedParameters params(sql);
        try {
            params.Value("B");
            ADD_FAILURE() << "no error for an unknown parameter";
        } catch (const DatabaseError& error) {
            EXPECT_STREQ(error.what(), "Parâmetro 'B' não encontrado");
            EXPECT_EQ(error.code(), 0U);
        }
    }
}

// A new text keeps the values of the parameters it names again, whatever their case; the others
// start empty, and the ones it no longer names are gone.
TEST(NamedParametersTest, NewTextKeepsTheValuesOfTheNamesItKeeps) {
    NamedParameters first("WHERE CNPJ=:CNPJ AND COMPUTADOR=:COMPUTADOR");
    first.Value("CNPJ") = "12345678000199";
    first.Value("computador") = "PC-A";

    NamedParameters next("DELETE FROM t WHERE cnpj=:cnpj AND NOVO=:NOVO", first);

    EXPECT_EQ(next.ValueAt(0), "12345678000199");
    EXPECT_EQ(next.ValueAt(1), "");
    EXPECT_THROW(next.Value("COMPUTADOR"), DatabaseError);
    EXPECT_EQ(first.Value("CNPJ"), "12345678000199");
}

// The values go in at the parameters' places only: a "?" of quoted text, or inside a value, is not
// one of them.
TEST(NamedParametersTest, WritesTheValuesInAtTheirPlaces) {
    NamedParameters params("SELECT '?', :A, \":B\" FROM t WHERE c=:A AND d=:C");
    params.Value("A") = "x?";
    const auto quote = [](const std::string& value) { return "<" + value + ">"; };

    EXPECT_EQ(params.WithValues(quote), "SELECT '?', <x?>, \":B\" FROM t WHERE c=<x?> AND d=<>");
    EXPECT_EQ(NamedParameters("SELECT 1").WithValues(quote), "SELECT 1");
}

} // namespace
