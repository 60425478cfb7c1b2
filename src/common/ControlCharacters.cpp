/*
 * Rewrites UTF-8 text one well-formed sequence at a time. Line breaks that are to be kept are
 * copied first. A byte that starts no sequence becomes '?'. IsControlSequence decides which
 * sequences become a single blank.
 */
#include "common/ControlCharacters.h"

#include "common/Utf8.h"

namespace {

bool IsControlSequence(std::string_view sequence) {
    const auto lead = static_cast<unsigned char>(sequence[0]);
    if (sequence.size() == 1) {
        return lead < 0x20 || lead == 0x7F;
    }
    const auto second = static_cast<unsigned char>(sequence[1]);
    if (sequence.size() == 2) {
        return lead == 0xC2 && second <= 0x9F; // U+0080 to U+009F
    }
    // A sequence of three or four bytes counts as a control character only when it is U+2028 or
    // U+2029.
    return sequence == "\xE2\x80\xA8" || sequence == "\xE2\x80\xA9";
}

} // namespace

std::string WithoutControlCharacters(std::string_view utf8, LineBreaks lineBreaks) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        if (lineBreaks == LineBreaks::Kept) {
            if (utf8[i] == '\n') {
                out.push_back('\n');
                ++i;
                continue;
            }
            // A lone CR fails this test and falls through to become a blank, like any other C0
            // character.
            if (utf8.substr(i, 2) == "\r\n") {
                out.append("\r\n");
                i += 2;
                continue;
            }
        }
        const std::size_t length = Utf8SequenceLength(utf8, i);
        if (length == 0) {
            out.push_back('?');
            ++i;
            continue;
        }
        const std::string_view sequence = utf8.substr(i, length);
        if (IsControlSequence(sequence)) {
            out.push_back(' ');
        } else {
            out.append(sequence);
        }
        i += length;
    }
    return out;
}
