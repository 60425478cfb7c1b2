#pragma once

#include <string>
#include <string_view>

// What becomes of the line breaks (LF, CR LF) of a text.
enum class LineBreaks {
    Blanked, // each CR and each LF becomes a blank: the text stays one line (the error log)
    Kept,    // LF and CR LF stay line breaks; a lone CR becomes a blank (the notices' labels)
};

// The text as the error log and the notices show it, where a text that came from the database (a
// printer's name, a server's message) must not steer the terminal or window that shows it: every
// control character other than the line breaks kept becomes a blank, namely C0 (U+0000 to U+001F,
// the tab included), DEL (U+007F), C1 (U+0080 to U+009F) and the line and paragraph separators
// (U+2028, U+2029); every byte that starts no well-formed UTF-8 sequence becomes '?'. Everything
// else is kept as it is, so the result is well-formed UTF-8.
std::string WithoutControlCharacters(std::string_view utf8, LineBreaks lineBreaks);
