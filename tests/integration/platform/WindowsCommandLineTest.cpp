/*
 * Table-driven tests check that SplitWindowsCommandLine turns one command line into the argument
 * list a Windows C program receives. They also check that output from QuoteWindowsArgument splits
 * back into exactly the argument it quoted, whether it stands alone or between others.
 */
#include "platform/linux/WindowsCommandLine.h"

#include "common/WindowsArgument.h"
#include "support/AwkwardArguments.h"

#include <gtest/gtest.h>

namespace {

struct SplitCase {
    const char* name;
    const char* line;
    std::vector<std::string> expected;
};

// The rows follow the Microsoft C runtime's argv parsing, including the examples of its
// documentation ("Parsing C command-line arguments").
const SplitCase kCases[] = {
    {"SumatraLine",
     R"(-print-to-default -print-settings "noscale" "/tmp/a b/c.pdf")",
     {"-print-to-default", "-print-settings", "noscale", "/tmp/a b/c.pdf"}},
    {"WindowsPathWithBlanks",
     R"(-print-to-default "C:\Servidor de impressão\PDF\{A1}.pdf")",
     {"-print-to-default", R"(C:\Servidor de impressão\PDF\{A1}.pdf)"}},
    {"Empty", "", {}},
    {"OnlyBlanks", " \t  ", {}},
    {"BlanksAndTabsSeparate", "  a\tb   c  ", {"a", "b", "c"}},
    {"NewlineIsNotABlank", "a\nb", {"a\nb"}},
    {"EmptyQuotedArgument", R"(a "" b)", {"a", "", "b"}},
    {"LoneQuoteRunsToTheEnd", R"(a "b c)", {"a", "b c"}},
    {"QuotedPartInsideAnArgument", R"(x"y z"w)", {"xy zw"}},
    {"DocsQuotedThenPlain", R"("abc" d e)", {"abc", "d", "e"}},
    {"DocsEscapedQuote", R"(a\"b c d)", {"a\"b", "c", "d"}},
    {"DocsTwoBackslashesThenQuote", R"(a\\\"b c d)", {R"(a\"b)", "c", "d"}},
    {"DocsEvenBackslashesOpenQuote", R"(a\\\\"b c" d e)", {R"(a\\b c)", "d", "e"}},
    {"DocsDoubledQuoteInsideQuotes", R"(a"b"" c d)", {R"(ab" c d)"}},
    {"BackslashesNotBeforeQuoteAreLiteral",
     R"(C:\dir\ \\server\share)",
     {R"(C:\dir\)", R"(\\server\share)"}},
    {"TrailingBackslashInsideQuotes", R"("C:\dir\\" next)", {R"(C:\dir\)", "next"}},
    {"OddBackslashesKeepQuotedPartOpen", R"("a\" b" c)", {R"(a" b)", "c"}},
    {"DoubledQuoteOutsideQuotesIsEmpty", R"(a""b)", {"ab"}},
    {"TripleQuoteOutside", R"("""a b""")", {R"("a b")"}},
    {"TrailingBackslashes", R"(a\\)", {R"(a\\)"}},
};

class SplitWindowsCommandLineTest : public testing::TestWithParam<SplitCase> {};

// Trace of the even-backslash row: four backslashes before a quote give two literal backslashes,
// and the quote opens a quoted part, so b c stays together and the line yields a\\b c, d and e.
TEST_P(SplitWindowsCommandLineTest, GivesTheCRuntimeArguments) {
    // The line is printed between brackets so that leading and trailing blanks show in a failure.
    EXPECT_EQ(SplitWindowsCommandLine(GetParam().line), GetParam().expected)
        << "line: [" << GetParam().line << "]";
}

// Row names become test names, so each must be unique and built of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Rows, SplitWindowsCommandLineTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<SplitCase>& info) {
                             return std::string(info.param.name);
                         });

// A quoted argument reads back as exactly one argument holding exactly its text, alone and
// between others.
TEST(QuoteWindowsArgumentTest, ReadsBackAsTheSameSingleArgument) {
    for (const char* argument : kAwkwardArguments) {
        SCOPED_TRACE(argument);
        const std::string quoted = QuoteWindowsArgument(argument);
        EXPECT_EQ(SplitWindowsCommandLine(quoted), std::vector<std::string>{argument});
        // Neighbours on both sides catch quoting that leaks a quote or backslash into the next
        // argument, or swallows it.
        EXPECT_EQ(SplitWindowsCommandLine("-print-to " + quoted + R"( "C:\PDF\{A}.pdf")"),
                  (std::vector<std::string>{"-print-to", argument, R"(C:\PDF\{A}.pdf)"}));
    }
}

} // namespace
