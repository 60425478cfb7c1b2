#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Length in bytes of the well-formed UTF-8 sequence that starts at text[index], or 0 when none
// starts there: a stray continuation byte, a byte never used, a cut-off sequence, an overlong form,
// a surrogate (U+D800 to U+DFFF) or a code point above U+10FFFF.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t index);

// Whether the whole text is well-formed UTF-8.
bool IsValidUtf8(std::string_view text);

// UTF-8 text as UTF-16 code units; each byte that starts no well-formed sequence becomes U+FFFD.
std::u16string Utf16FromUtf8(std::string_view text);

// UTF-16 code units as UTF-8; a lone surrogate becomes U+FFFD.
std::string Utf8FromUtf16(std::u16string_view units);

// The longest prefix of whole characters of text that fits in maxUnits UTF-16 code units. A
// character outside the BMP takes two units and is dropped whole if only one is left; a byte that
// starts no well-formed sequence counts as one unit of its own.
std::string_view CutToUtf16Units(std::string_view text, std::size_t maxUnits);
