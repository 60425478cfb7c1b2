/*
 * Checks CnpjMask, an 18-character CNPJ entry whose separators stay fixed at positions 2, 6, 10
 * and 15 while the other 14 positions hold a digit or a blank. Type, Paste, Backspace and Delete
 * each take a selection [from, to) and return the new caret, which the tests either feed back in
 * or compare. SetText lays a whole text into a blank mask, and FirstBlank gives where the caret
 * goes on focus.
 */
#include "ui/win32/CnpjMask.h"

#include <cstddef>
#include <gtest/gtest.h>
#include <string>

namespace {

// Blanks at the 14 digit positions, separators at 2, 6, 10 and 15.
const std::string kBlank = "  .   .   /    -  ";
const std::string kFull = "12.345.678/0001-90";

// Types the keys one after another from the first position, as an operator would.
CnpjMask Typed(const std::string& keys) {
    CnpjMask mask;
    // Each key gets an empty selection at the caret the previous key returned, so a rejected key
    // leaves the caret where it was.
    std::size_t caret = 0;
    for (const char key : keys) {
        // The cast keeps bytes of 0x80 and above from turning negative where char is signed.
        caret = mask.Type(caret, caret, static_cast<unsigned char>(key));
    }
    return mask;
}

TEST(CnpjMask, StartsBlank) {
    const CnpjMask mask;
    EXPECT_EQ(mask.Text(), kBlank);
    EXPECT_EQ(mask.FirstBlank(), 0U);
}

TEST(CnpjMask, TypingKeepsDigitsInTheirPositions) {
    struct Case {
        const char* name;
        const char* keys;
        const char* shown;
    };
    // Letters, punctuation and non-ASCII bytes neither fill a position nor move the caret, so
    // ab1c2de3 puts its three digits at 0, 1 and 3. A space blanks its position and moves on, and
    // digits past the last position are dropped.
    for (const Case& c : {
             Case{"fourteen digits", "12345678000190", "12.345.678/0001-90"},
             Case{"thirteen digits", "1234567800019", "12.345.678/0001-9 "},
             Case{"letters rejected", "ab1c2de3", "12.3  .   /    -  "},
             Case{"only letters", "CNPJ", "  .   .   /    -  "},
             Case{"separators typed along", "12.345.678/0001-90", "12.345.678/0001-90"},
             Case{"other punctuation dropped", "12/345-678.0001,90", "12.345.678/0001-90"},
             Case{"extra digits dropped", "1234567800019077", "12.345.678/0001-90"},
             Case{"a space leaves a blank", "12 45", "12. 45.   /    -  "},
             Case{"non-ASCII bytes dropped",
                  "1\xC3\xA9"
                  "2",
                  "12.   .   /    -  "},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Typed(c.keys).Text(), c.shown);
    }
}

TEST(CnpjMask, SetTextLaysTheTextIntoABlankMask) {
    struct Case {
        const char* name;
        const char* set;
        const char* shown;
    };
    for (const Case& c : {
             Case{"digits", "12345678000190", "12.345.678/0001-90"},
             Case{"formatted", "12.345.678/0001-90", "12.345.678/0001-90"},
             Case{"partial", "123", "12.3  .   /    -  "},
             Case{"too long", "1234567800019099", "12.345.678/0001-90"},
             Case{"empty", "", "  .   .   /    -  "},
             Case{"no digits", "abc", "  .   .   /    -  "},
             Case{"a read-back text with blanks", "12.345.678/00  -  ", "12.345.678/00  -  "},
         }) {
        SCOPED_TRACE(c.name);
        CnpjMask mask;
        // Whatever was there before is replaced, not overlaid.
        mask.SetText("99999999999999");
        mask.SetText(c.set);
        EXPECT_EQ(mask.Text(), c.shown);
    }
}

// One editing operation on a prepared entry, with the entry's selection [from, to).
enum class Operation { Type, Paste, Backspace, Delete };

// before goes through SetText. input is used only by Type, which takes its first character, and by
// Paste. after and caret are the expected text and the expected returned caret.
struct EditCase {
    const char* name;
    const char* before;
    Operation operation;
    std::size_t from;
    std::size_t to;
    const char* input;
    const char* after;
    std::size_t caret;
};

// Lets gtest name a failing parameter by its name instead of dumping the struct's bytes.
void PrintTo(const EditCase& c, std::ostream* os) {
    *os << c.name;
}

class CnpjMaskEditing : public testing::TestWithParam<EditCase> {};

TEST_P(CnpjMaskEditing, ChangesOnlyDigitPositionsAndMovesTheCaret) {
    const EditCase& c = GetParam();
    CnpjMask mask;
    mask.SetText(c.before);
    // Even an empty before must give a full 18-character mask, or the positions in the rows mean
    // nothing.
    ASSERT_EQ(mask.Text().size(), CnpjMask::kLength);

    std::size_t caret = 0;
    switch (c.operation) {
    case Operation::Type:
        caret = mask.Type(c.from, c.to, static_cast<unsigned char>(c.input[0]));
        break;
    case Operation::Paste:
        caret = mask.Paste(c.from, c.to, c.input);
        break;
    case Operation::Backspace:
        caret = mask.Backspace(c.from, c.to);
        break;
    case Operation::Delete:
        caret = mask.Delete(c.from, c.to);
        break;
    }
    EXPECT_EQ(mask.Text(), c.after);
    EXPECT_EQ(caret, c.caret);
}

// Worked rows: typing at 1 fills 1 and jumps over the dot at 2 to 3. Typing on the slash at 10
// fills 11 and returns 12. Backspace at 3 passes the dot at 2 and blanks 1. Delete at 2 blanks 3
// and returns 4. A selection is blanked first and the caret starts from its start, so pasting 12
// over [0, 18) returns 3. The last argument names each test after its row, so names must stay
// unique identifiers.
INSTANTIATE_TEST_SUITE_P(
    Cases, CnpjMaskEditing,
    testing::Values(
        // Typing overwrites and skips the separators.
        EditCase{"TypeOverwrites", kFull.c_str(), Operation::Type, 0, 0, "9", "92.345.678/0001-90",
                 1},
        EditCase{"TypeBeforeSeparatorSkipsIt", "", Operation::Type, 1, 1, "7", " 7.   .   /    -  ",
                 3},
        EditCase{"TypeOnSeparatorLandsAfterIt", "", Operation::Type, 10, 10, "7",
                 "  .   .   /7   -  ", 12},
        EditCase{"TypeLastPosition", "", Operation::Type, 17, 17, "7", "  .   .   /    - 7", 18},
        EditCase{"TypeAtTheEndDoesNothing", kFull.c_str(), Operation::Type, 18, 18, "7",
                 "12.345.678/0001-90", 18},
        EditCase{"TypeReplacesTheSelection", kFull.c_str(), Operation::Type, 0, 6, "7",
                 "7 .   .678/0001-90", 1},
        EditCase{"LetterKeepsTheSelection", kFull.c_str(), Operation::Type, 0, 6, "x",
                 "12.345.678/0001-90", 0},
        EditCase{"SpaceBlanksAndMovesOn", kFull.c_str(), Operation::Type, 0, 0, " ",
                 " 2.345.678/0001-90", 1},
        // Backspace blanks the digit before the caret, passing over separators.
        EditCase{"BackspaceAfterSeparator", kFull.c_str(), Operation::Backspace, 3, 3, "",
                 "1 .345.678/0001-90", 1},
        EditCase{"BackspaceAtTheEnd", kFull.c_str(), Operation::Backspace, 18, 18, "",
                 "12.345.678/0001-9 ", 17},
        EditCase{"BackspaceAtTheStartDoesNothing", kFull.c_str(), Operation::Backspace, 0, 0, "",
                 "12.345.678/0001-90", 0},
        EditCase{"BackspaceBlanksTheSelection", kFull.c_str(), Operation::Backspace, 0, 7, "",
                 "  .   .678/0001-90", 0},
        // Delete blanks the digit at the caret and moves past it.
        EditCase{"DeleteAtDigit", kFull.c_str(), Operation::Delete, 0, 0, "", " 2.345.678/0001-90",
                 1},
        EditCase{"DeleteOnSeparator", kFull.c_str(), Operation::Delete, 2, 2, "",
                 "12. 45.678/0001-90", 4},
        EditCase{"DeleteAtTheEndDoesNothing", kFull.c_str(), Operation::Delete, 18, 18, "",
                 "12.345.678/0001-90", 18},
        EditCase{"DeleteBlanksTheSelectionOnly", kFull.c_str(), Operation::Delete, 11, 18, "",
                 "12.345.678/    -  ", 11},
        // A paste is typed from the caret; a paste with nothing typable changes nothing.
        EditCase{"PasteFormatted", kFull.c_str(), Operation::Paste, 0, 0, "98.765",
                 "98.765.678/0001-90", 7},
        EditCase{"PasteIntoTheMiddle", "", Operation::Paste, 11, 11, "0001-90",
                 "  .   .   /0001-90", 18},
        EditCase{"PasteReplacesTheSelection", kFull.c_str(), Operation::Paste, 0, 18, "12",
                 "12.   .   /    -  ", 3},
        EditCase{"PasteWithoutDigitsKeepsAll", kFull.c_str(), Operation::Paste, 0, 18, "abc",
                 "12.345.678/0001-90", 0},
        EditCase{"PasteTooLongIsCut", "", Operation::Paste, 15, 15, "123456", "  .   .   /    -12",
                 18}),
    [](const testing::TestParamInfo<EditCase>& info) { return std::string(info.param.name); });

// FirstBlank is the first blank digit position, or 18 when none is blank. For example, 12 gives 3,
// past the dot, and a blank at 0 wins over the digits after it.
TEST(CnpjMask, FirstBlankIsWhereTheFocusPutsTheCaret) {
    struct Case {
        const char* set;
        std::size_t first;
    };
    for (const Case& c : {Case{"", 0}, Case{"12", 3}, Case{"12.345.678/0001-9", 17},
                          Case{"12.345.678/0001-90", 18}, Case{" 2.345.678/0001-90", 0}}) {
        SCOPED_TRACE(c.set);
        CnpjMask mask;
        mask.SetText(c.set);
        EXPECT_EQ(mask.FirstBlank(), c.first);
    }
}

} // namespace
