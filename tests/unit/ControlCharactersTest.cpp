#include "common/ControlCharacters.h"

#include "common/NoticeQueue.h"
#include "common/Utf8.h"

#include <gtest/gtest.h>
#include <string>

namespace {

struct Case {
    const char* name;
    std::string text;
    std::string blanked; // LineBreaks::Blanked
    std::string kept;    // LineBreaks::Kept
};

// Every kind of control character a text from the database could carry, at the edges of each
// range, and the bytes that are not UTF-8 around and inside them.
const Case kCases[] = {
    {"plain text and accents", "Impressão Fiscal ç €", "Impressão Fiscal ç €",
     "Impressão Fiscal ç €"},
    {"empty", "", "", ""},
    {"NUL", std::string("a\0b", 3), "a b", "a b"},
    {"ESC sequence clearing the screen", "a\x1B[2Jb", "a [2Jb", "a [2Jb"},
    {"window title through OSC and BEL", "\x1B]0;dono\x07", " ]0;dono ", " ]0;dono "},
    {"BEL, BS, VT, FF", "\x07\x08\x0B\x0C", "    ", "    "},
    {"TAB", "a\tb", "a b", "a b"},
    {"U+001F, the last of C0, and the blank after it", "\x1F\x20", "  ", "  "},
    {"DEL", "a\x7F", "a ", "a "},
    {"U+007E, before DEL, stays", "~", "~", "~"},
    {"LF", "a\nb", "a b", "a\nb"},
    {"CR LF", "a\r\nb", "a  b", "a\r\nb"},
    {"lone CR", "a\rb", "a b", "a b"},
    {"CR at the end", "a\r", "a ", "a "},
    {"LF CR", "a\n\rb", "a  b", "a\n b"},
    {"U+0080, the first of C1", "a\xC2\x80", "a ", "a "},
    {"U+009B, CSI",
     "\xC2\x9B"
     "2J",
     " 2J", " 2J"},
    {"U+009F, the last of C1", "\xC2\x9F", " ", " "},
    {"U+00A0 and U+00A9 after C1 stay", "\xC2\xA0\xC2\xA9", "\xC2\xA0\xC2\xA9", "\xC2\xA0\xC2\xA9"},
    {"U+2028 and U+2029",
     "a\xE2\x80\xA8"
     "b\xE2\x80\xA9",
     "a b ", "a b "},
    {"U+2027 and U+202A beside them stay", "\xE2\x80\xA7\xE2\x80\xAA", "\xE2\x80\xA7\xE2\x80\xAA",
     "\xE2\x80\xA7\xE2\x80\xAA"},
    {"a lone 0x9B, C1 in Latin-1",
     "a\x9B"
     "2J",
     "a?2J", "a?2J"},
    {"a cut-off C1 sequence", "a\xC2", "a?", "a?"},
    {"a cut-off separator", "\xE2\x80", "??", "??"},
    {"overlong ESC", "\xC0\x9B", "??", "??"},
    {"a lead byte before ESC", "\xC2\x1B", "? ", "? "},
    {"a character outside the BMP", "\xF0\x9F\x93\x84", "\xF0\x9F\x93\x84", "\xF0\x9F\x93\x84"},
};

TEST(ControlCharactersTest, EveryControlBecomesABlankAndEveryStrayByteAQuestionMark) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string blanked = WithoutControlCharacters(c.text, LineBreaks::Blanked);
        const std::string kept = WithoutControlCharacters(c.text, LineBreaks::Kept);
        EXPECT_EQ(blanked, c.blanked);
        EXPECT_EQ(kept, c.kept);
        EXPECT_TRUE(IsValidUtf8(blanked));
        EXPECT_TRUE(IsValidUtf8(kept));
    }
}

// Every byte value in every position of a short text: whatever comes in, no C0 byte but the
// line breaks kept, no DEL, no C1 and no separator goes out.
TEST(ControlCharactersTest, NoControlSurvivesAnyByteSequence) {
    auto controlsIn = [](const std::string& text, LineBreaks lineBreaks) {
        int count = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const auto byte = static_cast<unsigned char>(text[i]);
            const bool kept = lineBreaks == LineBreaks::Kept &&
                              (byte == '\n' || (byte == '\r' && text.substr(i, 2) == "\r\n"));
            if ((byte < 0x20 && !kept) || byte == 0x7F ||
                (byte == 0xC2 && i + 1 < text.size() &&
                 static_cast<unsigned char>(text[i + 1]) <= 0x9F) ||
                text.compare(i, 3, "\xE2\x80\xA8") == 0 ||
                text.compare(i, 3, "\xE2\x80\xA9") == 0) {
                ++count;
            }
        }
        return count;
    };
    const std::string prefixes[] = {"", "\xC2", "\xE2\x80", "\r"};
    for (const std::string& prefix : prefixes) {
        for (int byte = 0; byte < 256; ++byte) {
            const std::string text = prefix + static_cast<char>(byte) + "\xA8\x9B";
            SCOPED_TRACE(testing::Message()
                         << "prefix of " << prefix.size() << " bytes, byte " << byte);
            for (LineBreaks lineBreaks : {LineBreaks::Blanked, LineBreaks::Kept}) {
                const std::string out = WithoutControlCharacters(text, lineBreaks);
                EXPECT_EQ(controlsIn(out, lineBreaks), 0);
                EXPECT_TRUE(IsValidUtf8(out));
            }
        }
    }
}

// Both notice windows, Qt's and Win32's, show what the queue hands them: a notice shown at once
// and one that waited alike, with their line breaks.
TEST(ControlCharactersTest, NoticesLeaveTheQueueWithoutControls) {
    NoticeQueue queue(1, true);
    const auto shown = queue.Admit("Erro\x1B[2J", "Impressora \"A\xC2\x9B\x07\"\nnão instalada");
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(*shown, (NoticeText{"Erro [2J", "Impressora \"A  \"\nnão instalada"}));

    EXPECT_EQ(queue.Admit("Erro\xE2\x80\xA8", "\x1B]0;x\x07"), std::nullopt);
    // The same notice once cleaned: a repeat of the one waiting.
    EXPECT_EQ(queue.Admit("Erro ", " ]0;x "), std::nullopt);
    EXPECT_EQ(queue.Queued(), 1U);
    EXPECT_EQ(queue.Release(), (NoticeText{"Erro ", " ]0;x "}));
}

} // namespace
