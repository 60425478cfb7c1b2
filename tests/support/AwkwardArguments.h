#pragma once

// Arguments that a naive quoting would split, join or change: printer names as Windows and CUPS
// allow them (blanks, quotes, backslashes of a connection, a trailing backslash, accents).
inline constexpr const char* kAwkwardArguments[] = {
    "Balcao",
    "Impressão fiscal 2",
    "",
    " ",
    R"(Sala "A")",
    R"(")",
    R"("")",
    R"(\\servidor\Etiquetas)",
    R"(fim\)",
    R"(fim\\)",
    R"(a\"b)",
    R"(a\\"b)",
    "tab\there",
    "HP LaserJet 1020 (cópia 1)",
    R"(%1 %PATH% ^& | < >)",
};
