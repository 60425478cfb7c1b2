#pragma once

#include <cstddef>
#include <ostream>

// The CNPJ entry's editing rules as a table that both user interfaces' tests run (the mask itself,
// the Qt dialog's entry and the Win32 dialog's entry), so that the entry behaves alike in both.
// Positions count characters of the 18-character text "00.000.000/0000-00"; an operation starts
// from the entry's selection [from, to) (from == to for a plain caret: 18 is the caret after the
// text, where End or a click past the text puts it).

enum class CnpjMaskOperation { Type, Paste, Backspace, Delete };

struct CnpjMaskCase {
    const char* name;
    const char* before; // the entry's text beforehand, laid in as a caller sets it
    CnpjMaskOperation operation;
    std::size_t from;
    std::size_t to;
    const char* input; // typed one character after another, or pasted
    const char* after; // the entry's text afterwards, blanks included
    std::size_t caret; // where the caret stands afterwards
};

inline void PrintTo(const CnpjMaskCase& c, std::ostream* os) {
    *os << c.name;
}

inline constexpr const char* kCnpjMaskFull = "12.345.678/0001-90";

inline constexpr CnpjMaskCase kCnpjMaskCases[] = {
    // Typing overwrites and skips the separators.
    {"TypeOverwrites", kCnpjMaskFull, CnpjMaskOperation::Type, 0, 0, "9", "92.345.678/0001-90", 1},
    {"TypeBeforeSeparatorSkipsIt", "", CnpjMaskOperation::Type, 1, 1, "7", " 7.   .   /    -  ", 3},
    {"TypeLastPosition", "", CnpjMaskOperation::Type, 17, 17, "7", "  .   .   /    - 7", 18},
    {"TypeAtTheEndOfAFullEntryDoesNothing", kCnpjMaskFull, CnpjMaskOperation::Type, 18, 18, "7",
     "12.345.678/0001-90", 18},
    // After the text (End, or a click past it) the caret stands after the last digit typed: the
    // next digits go into the next free positions.
    {"TypeTheLastDigitAfterEnd", "1234567800019", CnpjMaskOperation::Type, 18, 18, "0",
     "12.345.678/0001-90", 18},
    {"TypeAfterAClickPastTheText", "12", CnpjMaskOperation::Type, 18, 18, "345",
     "12.345.   /    -  ", 7},
    {"TypeAfterEndIntoAnEmptyEntry", "", CnpjMaskOperation::Type, 18, 18, "12",
     "12.   .   /    -  ", 3},
    {"TypeAfterEndPassesABlankLeftEarlier", "12.3 5.678/0001-9", CnpjMaskOperation::Type, 18, 18,
     "0", "12.3 5.678/0001-90", 18},
    {"TypeReplacesTheSelection", kCnpjMaskFull, CnpjMaskOperation::Type, 0, 6, "7",
     "7 .   .678/0001-90", 1},
    {"TypeReplacesASelectionToTheEnd", kCnpjMaskFull, CnpjMaskOperation::Type, 11, 18, "5",
     "12.345.678/5   -  ", 12},
    {"LetterKeepsTheSelection", kCnpjMaskFull, CnpjMaskOperation::Type, 0, 6, "x",
     "12.345.678/0001-90", 0},
    {"SpaceBlanksAndMovesOn", kCnpjMaskFull, CnpjMaskOperation::Type, 0, 0, " ",
     " 2.345.678/0001-90", 1},
    // Backspace blanks the digit before the caret, passing over separators.
    {"BackspaceAfterSeparator", kCnpjMaskFull, CnpjMaskOperation::Backspace, 3, 3, "",
     "1 .345.678/0001-90", 1},
    {"BackspaceAtTheEnd", kCnpjMaskFull, CnpjMaskOperation::Backspace, 18, 18, "",
     "12.345.678/0001-9 ", 17},
    {"BackspaceAtTheStartDoesNothing", kCnpjMaskFull, CnpjMaskOperation::Backspace, 0, 0, "",
     "12.345.678/0001-90", 0},
    {"BackspaceBlanksTheSelection", kCnpjMaskFull, CnpjMaskOperation::Backspace, 0, 7, "",
     "  .   .678/0001-90", 0},
    // Delete blanks the digit at the caret and moves past it.
    {"DeleteAtDigit", kCnpjMaskFull, CnpjMaskOperation::Delete, 0, 0, "", " 2.345.678/0001-90", 1},
    {"DeleteAtTheEndDoesNothing", kCnpjMaskFull, CnpjMaskOperation::Delete, 18, 18, "",
     "12.345.678/0001-90", 18},
    {"DeleteBlanksTheSelectionOnly", kCnpjMaskFull, CnpjMaskOperation::Delete, 11, 18, "",
     "12.345.678/    -  ", 11},
    // A paste is typed from the caret; a paste with nothing typable changes nothing.
    {"PasteFormatted", kCnpjMaskFull, CnpjMaskOperation::Paste, 0, 0, "98.765",
     "98.765.678/0001-90", 7},
    {"PasteIntoTheMiddle", "", CnpjMaskOperation::Paste, 11, 11, "0001-90", "  .   .   /0001-90",
     18},
    {"PasteAfterEnd", "12345", CnpjMaskOperation::Paste, 18, 18, "678", "12.345.678/    -  ", 11},
    {"PasteReplacesTheSelection", kCnpjMaskFull, CnpjMaskOperation::Paste, 0, 18, "12",
     "12.   .   /    -  ", 3},
    {"PasteWithoutDigitsKeepsAll", kCnpjMaskFull, CnpjMaskOperation::Paste, 0, 18, "abc",
     "12.345.678/0001-90", 0},
};

// Windows' entry also lets the caret stand on a separator (Qt's moves it onto a digit position):
// the mask's and the Win32 entry's tests run these as well.
inline constexpr CnpjMaskCase kCnpjMaskCasesOnASeparator[] = {
    {"TypeOnSeparatorLandsAfterIt", "", CnpjMaskOperation::Type, 10, 10, "7", "  .   .   /7   -  ",
     12},
    {"DeleteOnSeparator", kCnpjMaskFull, CnpjMaskOperation::Delete, 2, 2, "", "12. 45.678/0001-90",
     4},
    {"PasteTooLongIsCut", "", CnpjMaskOperation::Paste, 15, 15, "123456", "  .   .   /    -12", 18},
};
