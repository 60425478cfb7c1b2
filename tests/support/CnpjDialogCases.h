#pragma once

#include <ostream>
#include <string>
#include <vector>

// The CNPJ dialog's behaviour as tables that both user interfaces' tests run, the Qt dialog's and
// the Win32 dialog's, each driving its own window with keys and clicks, so that the two dialogs
// behave alike. The entry's editing rules have their own table (CnpjMaskCases.h).

inline constexpr const char* kCnpjBlankEntry = "  .   .   /    -  ";
inline constexpr const char* kCnpjIncorrect = "CNPJ incorreto!";

// --- Ending the showing ----------------------------------------------------------------------

enum class CnpjDialogFinish { ClickEntrar, ReturnKey, KeypadEnterKey, EscapeKey, CloseBox };

struct CnpjDialogFinishCase {
    const char* name;
    const char* typed; // typed into the blank entry from its first position
    CnpjDialogFinish finish;
    bool closes;
    const char* entryAfter; // the entry's text once typed, and still after the attempt
    // The box the operator is told, once; nothing (null) when the showing ends or the key does
    // nothing.
    const char* told;
};

inline void PrintTo(const CnpjDialogFinishCase& c, std::ostream* os) {
    *os << c.name;
}

// The boxes a case expects, in the form the recording boxes give them.
inline std::vector<std::string> CnpjDialogTold(const CnpjDialogFinishCase& c) {
    return c.told == nullptr ? std::vector<std::string>{} : std::vector<std::string>{c.told};
}

inline constexpr CnpjDialogFinishCase kCnpjDialogFinishCases[] = {
    // A complete CNPJ, zeros included, is taken by "Entrar" and by either Enter key.
    {"FourteenDigitsEntrar", "12345678000190", CnpjDialogFinish::ClickEntrar, true,
     "12.345.678/0001-90", nullptr},
    {"FourteenDigitsReturn", "12345678000190", CnpjDialogFinish::ReturnKey, true,
     "12.345.678/0001-90", nullptr},
    {"FourteenDigitsKeypadEnter", "12345678000190", CnpjDialogFinish::KeypadEnterKey, true,
     "12.345.678/0001-90", nullptr},
    {"ZerosOnlyEntrar", "00000000000000", CnpjDialogFinish::ClickEntrar, true, "00.000.000/0000-00",
     nullptr},
    // Anything less is told and keeps the dialog open with the entry as it was.
    {"ThirteenDigitsEntrar", "1234567800019", CnpjDialogFinish::ClickEntrar, false,
     "12.345.678/0001-9 ", kCnpjIncorrect},
    {"ThirteenDigitsReturn", "1234567800019", CnpjDialogFinish::ReturnKey, false,
     "12.345.678/0001-9 ", kCnpjIncorrect},
    {"EmptyEntrar", "", CnpjDialogFinish::ClickEntrar, false, kCnpjBlankEntry, kCnpjIncorrect},
    {"LettersOnlyEntrar", "CNPJ", CnpjDialogFinish::ClickEntrar, false, kCnpjBlankEntry,
     kCnpjIncorrect},
    // The close box ends the showing whatever the entry holds.
    {"TenDigitsCloseBox", "1234567800", CnpjDialogFinish::CloseBox, true, "12.345.678/00  -  ",
     nullptr},
    {"EmptyCloseBox", "", CnpjDialogFinish::CloseBox, true, kCnpjBlankEntry, nullptr},
    // Escape does nothing, whatever the entry holds.
    {"TenDigitsEscape", "1234567800", CnpjDialogFinish::EscapeKey, false, "12.345.678/00  -  ",
     nullptr},
    {"FourteenDigitsEscape", "12345678000190", CnpjDialogFinish::EscapeKey, false,
     "12.345.678/0001-90", nullptr},
    {"EmptyEscape", "", CnpjDialogFinish::EscapeKey, false, kCnpjBlankEntry, nullptr},
};

// --- Typing into the blank entry --------------------------------------------------------------

struct CnpjDialogTypingCase {
    const char* name;
    const char* keys; // typed from the entry's first position
    const char* shown;
};

inline void PrintTo(const CnpjDialogTypingCase& c, std::ostream* os) {
    *os << c.name;
}

inline constexpr CnpjDialogTypingCase kCnpjDialogTypingCases[] = {
    {"LettersRejected", "ab1c2de3", "12.3  .   /    -  "},
    {"OnlyLetters", "CNPJ", kCnpjBlankEntry},
    {"WithPunctuation", "12.345.678/0001-90", "12.345.678/0001-90"},
    {"ExtraDigitsDropped", "1234567800019077", "12.345.678/0001-90"},
};

// --- A text set before the showing ------------------------------------------------------------

struct CnpjDialogPresetCase {
    const char* name;
    const char* set; // given to SetEntryText
    const char* shown;
};

inline void PrintTo(const CnpjDialogPresetCase& c, std::ostream* os) {
    *os << c.name;
}

inline constexpr CnpjDialogPresetCase kCnpjDialogPresetCases[] = {
    {"Digits", "12345678000190", "12.345.678/0001-90"},
    {"Formatted", "12.345.678/0001-90", "12.345.678/0001-90"},
    {"Partial", "123", "12.3  .   /    -  "},
    {"TooLong", "1234567800019099", "12.345.678/0001-90"},
    {"Empty", "", kCnpjBlankEntry},
    {"NoDigits", "abc", kCnpjBlankEntry},
};
