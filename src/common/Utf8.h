#pragma once

#include <cstddef>
#include <string_view>

// Length in bytes of the well-formed UTF-8 sequence that starts at text[index], or 0 when none
// starts there: a stray continuation byte, a byte never used, a cut-off sequence, an overlong form,
// a surrogate (U+D800 to U+DFFF) or a code point above U+10FFFF.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t index);

// Whether the whole text is well-formed UTF-8.
bool IsValidUtf8(std::string_view text);
