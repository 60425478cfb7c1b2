#include "common/Utf8.h"

#include "common/Utf8Path.h"
#include "support/FileContent.h"
#include "support/TemporaryDirectory.h"

#include <gtest/gtest.h>
#include <string>

namespace {

struct Sequence {
    const char* name;
    std::string bytes;
    std::size_t length; // of the sequence at the start; 0 when none starts there
};

// Every boundary of the well-formed sequences, and every way of being ill-formed.
TEST(Utf8Test, SequenceLengthAcceptsOnlyWellFormedUtf8) {
    const Sequence cases[] = {
        {"NUL", std::string(1, '\0'), 1},
        {"ASCII", "A", 1},
        {"DEL", "\x7f", 1},
        {"U+0080", "\xc2\x80", 2},
        {"U+07FF", "\xdf\xbf", 2},
        {"U+0800", "\xe0\xa0\x80", 3},
        {"U+D7FF, the last before the surrogates", "\xed\x9f\xbf", 3},
        {"U+E000, the first after them", "\xee\x80\x80", 3},
        {"U+FFFF", "\xef\xbf\xbf", 3},
        {"U+10000", "\xf0\x90\x80\x80", 4},
        {"U+10FFFF, the last code point", "\xf4\x8f\xbf\xbf", 4},
        {"stray continuation byte", "\x80", 0},
        {"C0: overlong by its lead", "\xc0\xaf", 0},
        {"C1: overlong by its lead", "\xc1\xbf", 0},
        {"overlong three-byte form", "\xe0\x80\xaf", 0},
        {"overlong three-byte form, highest", "\xe0\x9f\xbf", 0},
        {"surrogate U+D800", "\xed\xa0\x80", 0},
        {"surrogate U+DFFF", "\xed\xbf\xbf", 0},
        {"overlong four-byte form", "\xf0\x8f\xbf\xbf", 0},
        {"U+110000", "\xf4\x90\x80\x80", 0},
        {"F5: never used", "\xf5\x80\x80\x80", 0},
        {"FF: never used", "\xff", 0},
        {"cut off after its lead", "\xe2\x82", 0},
        {"ASCII where a continuation belongs",
         "\xe2\x82"
         "A",
         0},
        {"a lead where a continuation belongs", "\xc3\xc3\xa7", 0},
    };
    for (const Sequence& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Utf8SequenceLength(c.bytes, 0), c.length);
        EXPECT_EQ(IsValidUtf8(c.bytes), c.length == c.bytes.size());
    }
}

TEST(Utf8Test, WholeTextIsValidOnlyWhenEverySequenceIs) {
    EXPECT_TRUE(IsValidUtf8(""));
    EXPECT_TRUE(IsValidUtf8("Impressão concluída \xf0\x9f\x96\xa8"));
    EXPECT_FALSE(IsValidUtf8("Impress\xe3o")); // Latin-1
    EXPECT_FALSE(IsValidUtf8("fim cortado \xf0\x9f\x96"));
    EXPECT_EQ(Utf8SequenceLength("a\xc3\xa7", 1), 2U);
}

// Paths made from UTF-8 text and read back as UTF-8 keep every character, on disk as well: a
// working folder named with accents holds the spool file under the name it was given.
TEST(Utf8PathTest, UnicodeNamesGoToDiskAndBackUnchanged) {
    TemporaryDirectory root;
    const std::string folder = Utf8FromPath(root.path()) + kPathSeparator + "Pastação";
    const std::string file = folder + kPathSeparator + "nota fiscal ç €.pdf";
    std::filesystem::create_directory(PathFromUtf8(folder));
    WriteFileBytes(PathFromUtf8(file), "%PDF");

    EXPECT_EQ(Utf8FromPath(PathFromUtf8(file).filename()), "nota fiscal ç €.pdf");
    EXPECT_EQ(Utf8FromPath(PathFromUtf8(file).parent_path()), folder);
    const auto listed = std::filesystem::directory_iterator(PathFromUtf8(folder))->path();
    EXPECT_EQ(Utf8FromPath(listed), file);
    EXPECT_EQ(ReadFileBytes(listed), "%PDF");
}

} // namespace
