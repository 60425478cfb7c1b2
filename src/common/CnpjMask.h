#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The CNPJ entry's mask "00.000.000/0000-00": 14 digit positions with the separators ".", ".",
// "/" and "-" fixed between them. A position holds a digit or is blank; a blank shows and reads
// back as a space. The entry is always in overwrite mode: typing never shifts the other digits.
//
// Positions count characters of the 18-character text. Each editing operation takes the entry's
// selection [from, to) (from == to for a plain caret) and returns where the caret goes next.
class CnpjMask {
public:
    static constexpr std::size_t kLength = 18;

    // The text as shown and read back: digits and blanks in the 14 positions, separators between.
    const std::string& Text() const { return m_text; }

    // Replaces the whole entry: blanks it, then lays the text in from the first position as if
    // typed. Separators in the text are passed over, other non-digits are dropped, and whatever
    // does not fit after the last position is ignored.
    void SetText(std::string_view text);

    // One typed character. A digit goes into the first digit position at or after the caret
    // (the selection is blanked first) and the caret moves to the next digit position; a space
    // blanks that position the same way. A caret after the text (End, or a click past it) stands
    // after the last digit typed, so the character goes into the next free position. Anything
    // else changes nothing, selection included.
    std::size_t Type(std::size_t from, std::size_t to, char32_t character);

    // Pasted text, typed character by character from the selection on (the selection is
    // blanked first when the text holds anything that can be typed).
    std::size_t Paste(std::size_t from, std::size_t to, std::string_view text);

    // Backspace: blanks the selection, or else the last digit position before the caret, and
    // puts the caret there.
    std::size_t Backspace(std::size_t from, std::size_t to);

    // Delete: blanks the selection (caret at its start), or else the first digit position at or
    // after the caret, and puts the caret after it so that repeated presses clear onwards.
    std::size_t Delete(std::size_t from, std::size_t to);

    // Where the caret goes when the entry takes the focus: the first blank position, or the end.
    std::size_t FirstBlank() const;
    // The position after the last digit typed, or 0 when none is.
    std::size_t AfterLastDigit() const;

    static bool IsDigitPosition(std::size_t position);

private:
    // The first digit position at or after `position`, or kLength when there is none.
    static std::size_t DigitPositionFrom(std::size_t position);
    void Blank(std::size_t from, std::size_t to);

    std::string m_text = "  .   .   /    -  ";
};
