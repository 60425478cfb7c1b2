/*
 * Checks CnpjMask, an 18-character mask with fixed separators whose 14 other positions hold digits
 * or blanks. Typing, whether key by key or with SetText, fills only the digit positions and skips
 * the separators. Input that is not a digit is dropped, and digits past the fourteenth are
 * ignored. The editing cases come from shared tables. Each one starts from SetText, runs one
 * operation and checks both the text and the caret that the operation returns. FirstBlank gives
 * the caret position used on focus.
 */
#include "common/CnpjMask.h"

#include "support/CnpjMaskCases.h"

#include <cstddef>
#include <gtest/gtest.h>
#include <string>

namespace {

// The untouched mask: digit positions are blanks and the separators stand at positions 2, 6, 10
// and 15.
const std::string kBlank = "  .   .   /    -  ";
const std::string kFull = "12.345.678/0001-90";

// Types the keys one after another from the first position, as an operator would.
CnpjMask Typed(const std::string& keys) {
    CnpjMask mask;
    // Each key goes in with an empty selection at the caret the previous Type returned.
    std::size_t caret = 0;
    for (const char key : keys) {
        // The cast keeps bytes above 0x7F, as in the non-ASCII case, from reaching Type as
        // negative values.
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
    for (const Case& c : {
             // In "a space leaves a blank", the space takes position 3, so 4 and 5 land in
             // positions 4 and 5. Sixteen digits fill all fourteen positions and drop the last
             // two.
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

class CnpjMaskEditing : public testing::TestWithParam<CnpjMaskCase> {};

TEST_P(CnpjMaskEditing, ChangesOnlyDigitPositionsAndMovesTheCaret) {
    const CnpjMaskCase& c = GetParam();
    CnpjMask mask;
    mask.SetText(c.before);
    // Every table case must start from a full-length text.
    ASSERT_EQ(mask.Text().size(), CnpjMask::kLength);

    std::size_t caret = 0;
    switch (c.operation) {
    case CnpjMaskOperation::Type:
        caret = c.from;
        for (std::size_t i = 0; c.input[i] != '\0'; ++i) {
            // Only the first key replaces the case's selection from..to; later keys go in at the
            // returned caret.
            caret = mask.Type(i == 0 ? c.from : caret, i == 0 ? c.to : caret,
                              static_cast<unsigned char>(c.input[i]));
        }
        break;
    case CnpjMaskOperation::Paste:
        caret = mask.Paste(c.from, c.to, c.input);
        break;
    case CnpjMaskOperation::Backspace:
        caret = mask.Backspace(c.from, c.to);
        break;
    case CnpjMaskOperation::Delete:
        caret = mask.Delete(c.from, c.to);
        break;
    }
    EXPECT_EQ(mask.Text(), c.after);
    EXPECT_EQ(caret, c.caret);
}

const auto kCaseName = [](const testing::TestParamInfo<CnpjMaskCase>& info) {
    return std::string(info.param.name);
};
INSTANTIATE_TEST_SUITE_P(Cases, CnpjMaskEditing, testing::ValuesIn(kCnpjMaskCases), kCaseName);
// Cases whose selection starts on a separator.
INSTANTIATE_TEST_SUITE_P(OnASeparator, CnpjMaskEditing,
                         testing::ValuesIn(kCnpjMaskCasesOnASeparator), kCaseName);

TEST(CnpjMask, FirstBlankIsWhereTheFocusPutsTheCaret) {
    struct Case {
        const char* set;
        std::size_t first;
    };
    // "12" fills positions 0 and 1, and position 2 is the dot, so the first blank is 3. A full
    // mask gives 18, one past the end. A leading blank gives 0 even though later positions are
    // filled.
    for (const Case& c : {Case{"", 0}, Case{"12", 3}, Case{"12.345.678/0001-9", 17},
                          Case{"12.345.678/0001-90", 18}, Case{" 2.345.678/0001-90", 0}}) {
        SCOPED_TRACE(c.set);
        CnpjMask mask;
        mask.SetText(c.set);
        EXPECT_EQ(mask.FirstBlank(), c.first);
    }
}

} // namespace
