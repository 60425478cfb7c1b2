/*
 * Checks the UTF-8 helpers against tables of byte strings: the length of the sequence at a byte
 * offset, whole-text validity, conversion to and from UTF-16 with one U+FFFD for each byte or unit
 * that starts nothing, cutting a text to a budget of UTF-16 units, and UTF-8 paths round-tripping
 * through the file system. Each table loops under SCOPED_TRACE so that a failure names its row.
 */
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
    // The valid rows sit at each length's first and last code point and on both sides of the
    // surrogate gap. A literal is split wherever the next character is a hex digit, since \x82A
    // would be read as a single escape.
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
        // The whole string is valid exactly when its single sequence covers it. NUL has length 1
        // and size 1, so it is valid; the cut-off \xe2\x82 has length 0 against size 2, so it is
        // not.
        EXPECT_EQ(IsValidUtf8(c.bytes), c.length == c.bytes.size());
    }
}

TEST(Utf8Test, WholeTextIsValidOnlyWhenEverySequenceIs) {
    // There are no sequences, so nothing can fail.
    EXPECT_TRUE(IsValidUtf8(""));
    EXPECT_TRUE(IsValidUtf8("Impressão concluída \xf0\x9f\x96\xa8"));
    // 0xE3 leads a three-byte sequence, and the ASCII o after it is no continuation.
    EXPECT_FALSE(IsValidUtf8("Impress\xe3o")); // Latin-1
    EXPECT_FALSE(IsValidUtf8("fim cortado \xf0\x9f\x96"));
    // The offset is a byte index, and the two-byte ç starts at 1.
    EXPECT_EQ(Utf8SequenceLength("a\xc3\xa7", 1), 2U);
}

// Text the agent writes for Windows (UTF-16 files, the tray's tooltip) keeps every character, and
// what is ill-formed on either side becomes U+FFFD, one for each byte or unit that starts nothing.
TEST(Utf8Test, Utf16ConversionsKeepEveryCharacterAndReplaceWhatIsIllFormed) {
    struct Pair {
        const char* name;
        std::string utf8;
        std::u16string utf16;
    };
    // These rows must round trip both ways. The NUL row passes its length so that the embedded NUL
    // is not taken as the end.
    const Pair wellFormed[] = {
        {"empty", "", u""},
        {"ASCII with a NUL", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
        {"accents", "Pastação ç €", u"Pastação ç €"},
        {"U+FFFF, the last unit alone", "\xef\xbf\xbf", u"\xFFFF"},
        {"U+1F5A8, a surrogate pair", "\xf0\x9f\x96\xa8", u"\xD83D\xDDA8"},
        {"U+10FFFF, the last code point", "\xf4\x8f\xbf\xbf", u"\xDBFF\xDFFF"},
    };
    for (const Pair& c : wellFormed) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Utf16FromUtf8(c.utf8), c.utf16);
        EXPECT_EQ(Utf8FromUtf16(c.utf16), c.utf8);
    }

    // U+FFFD encoded in UTF-8.
    const std::string replacement = "\xef\xbf\xbd";
    // These rows are checked one way only, since a replaced text cannot map back. The cut-off
    // \xe2\x82 gives two U+FFFD, one per byte, and the three bytes of an encoded surrogate give
    // three.
    const Pair fromUtf8[] = {
        {"stray continuation byte",
         "A\x80"
         "B",
         u"A\xFFFD"
         "B"},
        {"Latin-1", "Impress\xe3o", u"Impress\xFFFDo"},
        {"cut off: one for each byte", "fim \xe2\x82", u"fim \xFFFD\xFFFD"},
        {"an encoded surrogate", "\xed\xa0\x80", u"\xFFFD\xFFFD\xFFFD"},
    };
    for (const Pair& c : fromUtf8) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Utf16FromUtf8(c.utf8), c.utf16);
    }
    // Each unpaired surrogate becomes one U+FFFD. A low unit before a high one is two unpaired
    // units, not a pair.
    const Pair fromUtf16[] = {
        {"a high surrogate at the end", "A" + replacement, u"A\xD800"},
        {"a lone low surrogate", replacement + "B",
         u"\xDC00"
         "B"},
        {"a pair in the wrong order", replacement + replacement, u"\xDC00\xD800"},
        {"a high surrogate before a letter", replacement + "A",
         u"\xD800"
         "A"},
    };
    for (const Pair& c : fromUtf16) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Utf8FromUtf16(c.utf16), c.utf8);
    }
}

// A value cut to fit a UTF-16 buffer keeps whole characters only.
TEST(Utf8Test, CutToUtf16UnitsKeepsWholeCharacters) {
    struct Cut {
        const char* name;
        std::string text;
        std::size_t units;
        std::string kept;
    };
    // Budgets count UTF-16 units, not bytes. ç is two bytes but one unit. The emoji needs two
    // units, so a budget of 2 after a keeps only a. An ill-formed byte counts as one unit,
    // matching the single U+FFFD it becomes.
    const Cut cases[] = {
        {"fits", "abc", 3, "abc"},
        {"one too many", "abc", 2, "ab"},
        {"none", "abc", 0, ""},
        {"a two-byte character is one unit", "ção", 1, "ç"},
        {"a pair is not cut in half", "a\xf0\x9f\x96\xa8", 2, "a"},
        {"a pair that fits", "a\xf0\x9f\x96\xa8", 3, "a\xf0\x9f\x96\xa8"},
        {"an ill-formed byte is a unit of its own",
         "A\x80"
         "B",
         2, "A\x80"},
    };
    for (const Cut& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CutToUtf16Units(c.text, c.units), c.kept);
    }
}

// Paths made from UTF-8 text and read back as UTF-8 keep every character, on disk as well: a
// working folder named with accents holds the spool file under the name it was given.
TEST(Utf8PathTest, UnicodeNamesGoToDiskAndBackUnchanged) {
    TemporaryDirectory root;
    // The folder is built as UTF-8 text and turned into a path only when the file system is
    // touched.
    const std::string folder = Utf8FromPath(root.path()) + kPathSeparator + "Pastação";
    const std::string file = folder + kPathSeparator + "nota fiscal ç €.pdf";
    std::filesystem::create_directory(PathFromUtf8(folder));
    WriteFileBytes(PathFromUtf8(file), "%PDF");

    EXPECT_EQ(Utf8FromPath(PathFromUtf8(file).filename()), "nota fiscal ç €.pdf");
    EXPECT_EQ(Utf8FromPath(PathFromUtf8(file).parent_path()), folder);
    // The first entry listed is the file just written, the only thing in the new folder.
    const auto listed = std::filesystem::directory_iterator(PathFromUtf8(folder))->path();
    EXPECT_EQ(Utf8FromPath(listed), file);
    EXPECT_EQ(ReadFileBytes(listed), "%PDF");
}

} // namespace
