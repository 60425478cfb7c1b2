#include "common/Utf8.h"

namespace {

bool InRange(unsigned char byte, unsigned char low, unsigned char high) {
    return byte >= low && byte <= high;
}

} // namespace

std::size_t Utf8SequenceLength(std::string_view text, std::size_t index) {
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
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (InRange(lead, 0xF0, 0xF4)) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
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
