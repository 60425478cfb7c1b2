/*
 * Checks, converts and cuts UTF-8 text; Utf8SequenceLength is the one validator the other
 * functions share, so conversion, validation and cutting agree on which bytes are malformed, each
 * such byte counting as one replaced unit.
 */
#include "common/Utf8.h"

#include <algorithm>

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool InRange(unsigned char byte, unsigned char low, unsigned char high) {
    return byte >= low && byte <= high;
}

bool IsHighSurrogate(char32_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(char32_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// c must be at most 0x10FFFF; callers pass decoded or paired code points or U+FFFD.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace

std::size_t Utf8SequenceLength(std::string_view text, std::size_t index) {
    // index must be below text.size().
    const auto lead = static_cast<unsigned char>(text[index]);
    if (lead < 0x80) {
        return 1;
    }
    std::size_t length = 0;
    // The range the second byte must fall in: narrower after the leads whose plain range would
    // admit overlong forms (E0, F0), surrogates (ED) or code points above U+10FFFF (F4).
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (InRange(lead, 0xC2, 0xDF)) {
        length = 2;
    } else if (InRange(lead, 0xE0, 0xEF)) {
        length = 3;
        // E0 9F BF would encode U+07FF in three bytes; its second byte is below A0, so 0 is
        // returned.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (InRange(lead, 0xF0, 0xF4)) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        // F4 90 80 80 would be U+110000, above the limit, so F4 caps the second byte at 8F.
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    // The length test comes first so no byte past the end is read.
    if (index + length > text.size() ||
        !InRange(static_cast<unsigned char>(text[index + 1]), low, high)) {
        return 0;
    }
    for (std::size_t k = 2; k < length; ++k) {
        if (!InRange(static_cast<unsigned char>(text[index + k]), 0x80, 0xBF)) {
            return 0;
        }
    }
    return length;
}

bool IsValidUtf8(std::string_view text) {
    for (std::size_t index = 0; index < text.size();) {
        const std::size_t length = Utf8SequenceLength(text, index);
        if (length == 0) {
            return false;
        }
        index += length;
    }
    return true;
}

std::u16string Utf16FromUtf8(std::string_view text) {
    std::u16string out;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = Utf8SequenceLength(text, at);
        char32_t c = kReplacement;
        if (length == 1) {
            c = static_cast<unsigned char>(text[at]);
        } else if (length > 1) {
            // The lead keeps 7 minus length bits: mask 1F, 0F or 07. Example: C3 A9 gives 0xC0 |
            // 0x29 = U+00E9.
            c = static_cast<unsigned char>(text[at]) & (0xFF >> (length + 1));
            for (std::size_t k = 1; k < length; ++k) {
                c = (c << 6) | (static_cast<unsigned char>(text[at + k]) & 0x3F);
            }
        }
        // Example: U+1F600 less 0x10000 is 0xF600, giving D83D then DE00.
        if (c >= 0x10000) {
            out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
        // A malformed byte advances one position and stays U+FFFD, so the following bytes are
        // tried again as a lead.
        at += length == 0 ? 1 : length;
    }
    return out;
}

std::string Utf8FromUtf16(std::u16string_view units) {
    std::string out;
    for (std::size_t at = 0; at < units.size(); ++at) {
        const char32_t unit = units[at];
        // A high surrogate followed by a low one is joined into one code point and both units are
        // consumed.
        if (IsHighSurrogate(unit) && at + 1 < units.size() && IsLowSurrogate(units[at + 1])) {
            AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (units[at + 1] - 0xDC00));
            ++at;
            continue;
        }
        AppendUtf8(out, IsHighSurrogate(unit) || IsLowSurrogate(unit) ? kReplacement : unit);
    }
    return out;
}

std::string_view CutToUtf16Units(std::string_view text, std::size_t maxUnits) {
    std::size_t units = 0;
    std::size_t end = 0;
    while (end < text.size()) {
        const std::size_t length = std::max<std::size_t>(1, Utf8SequenceLength(text, end));
        // Only four-byte sequences lie outside the BMP, and they need a surrogate pair.
        const std::size_t needed = length == 4 ? 2 : 1;
        // Example: maxUnits 2 and "a😀" keep only "a", since the emoji would need units 2 and 3.
        if (units + needed > maxUnits) {
            break;
        }
        units += needed;
        end += length;
    }
    return text.substr(0, end);
}
