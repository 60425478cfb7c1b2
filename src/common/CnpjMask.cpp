/*
 * Edits the fixed 18-character CNPJ text in place. Digit positions are the '0's of the layout, and
 * Blank clears only those within a range, leaving the separators. Type is the only method that
 * writes a character. SetText and Paste replay their text through Type, each call taking the caret
 * the previous one returned.
 */
#include "common/CnpjMask.h"

#include <algorithm>

namespace {

constexpr std::string_view kLayout = "00.000.000/0000-00";

bool IsDigit(char32_t character) {
    return character >= U'0' && character <= U'9';
}

bool CanType(char32_t character) {
    return IsDigit(character) || character == U' ';
}

} // namespace

bool CnpjMask::IsDigitPosition(std::size_t position) {
    return position < kLength && kLayout[position] == '0';
}

std::size_t CnpjMask::DigitPositionFrom(std::size_t position) {
    while (position < kLength && !IsDigitPosition(position)) {
        ++position;
    }
    return position;
}

void CnpjMask::Blank(std::size_t from, std::size_t to) {
    for (std::size_t position = from; position < std::min(to, kLength); ++position) {
        if (IsDigitPosition(position)) {
            m_text[position] = ' ';
        }
    }
}

void CnpjMask::SetText(std::string_view text) {
    Blank(0, kLength);
    std::size_t caret = 0;
    for (const char character : text) {
        // Type drops separators, so "12.345" fills positions 0, 1, 3, 4 and 5 and leaves the caret
        // at 7.
        caret = Type(caret, caret, static_cast<unsigned char>(character));
    }
}

std::size_t CnpjMask::Type(std::size_t from, std::size_t to, char32_t character) {
    from = std::min(from, kLength);
    if (!CanType(character)) {
        return from;
    }
    Blank(from, to);
    std::size_t position = DigitPositionFrom(from);
    if (position == kLength) {
        // After the text (End, or a click past it): the digit goes after the last one typed.
        position = DigitPositionFrom(AfterLastDigit());
    }
    // This is still kLength only when position 17 holds a digit: the character is then dropped and
    // the caret stays at the end.
    if (position == kLength) {
        return kLength;
    }
    // A space takes a position just as a digit does, so spaces in pasted text leave blanks and
    // move the caret on.
    m_text[position] = IsDigit(character) ? static_cast<char>(character) : ' ';
    return DigitPositionFrom(position + 1);
}

std::size_t CnpjMask::Paste(std::size_t from, std::size_t to, std::string_view text) {
    from = std::min(from, kLength);
    // This is the only blanking of the selection, because each Type call below gets an empty
    // selection.
    if (std::none_of(text.begin(), text.end(), [](char c) { return CanType(c); })) {
        return from;
    }
    Blank(from, to);
    std::size_t caret = from;
    for (const char character : text) {
        caret = Type(caret, caret, static_cast<unsigned char>(character));
    }
    return caret;
}

std::size_t CnpjMask::Backspace(std::size_t from, std::size_t to) {
    from = std::min(from, kLength);
    if (from < to) {
        Blank(from, to);
        return from;
    }
    // Walks left past separators. With the caret at 3, position 2 is '.', so position 1 is blanked
    // and the caret goes there. With the caret at 0, nothing changes.
    for (std::size_t position = from; position > 0; --position) {
        if (IsDigitPosition(position - 1)) {
            m_text[position - 1] = ' ';
            return position - 1;
        }
    }
    return from;
}

std::size_t CnpjMask::Delete(std::size_t from, std::size_t to) {
    from = std::min(from, kLength);
    if (from < to) {
        Blank(from, to);
        return from;
    }
    const std::size_t position = DigitPositionFrom(from);
    if (position == kLength) {
        return from;
    }
    m_text[position] = ' ';
    return position + 1;
}

std::size_t CnpjMask::AfterLastDigit() const {
    for (std::size_t position = kLength; position > 0; --position) {
        if (IsDigitPosition(position - 1) && m_text[position - 1] != ' ') {
            return position;
        }
    }
    return 0;
}

std::size_t CnpjMask::FirstBlank() const {
    for (std::size_t position = 0; position < kLength; ++position) {
        if (IsDigitPosition(position) && m_text[position] == ' ') {
            return position;
        }
    }
    return kLength;
}
