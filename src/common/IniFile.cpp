#include "common/IniFile.h"

#include "common/Utf8.h"
#include "common/Utf8Path.h"
#include "os/WholeFile.h"

#include <optional>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";
// Windows reads into a 2048-unit buffer that also holds the terminating NUL.
constexpr std::size_t kMaxValueUnits = 2047;

struct Line {
    std::string text;   // without its line ending
    std::string ending; // "\r\n", "\n", "\r", or empty for a last line that has none
};

// How the file's bytes hold its text: UTF-8 (with or without a byte-order mark, and what any
// other file is taken for), or UTF-16 in either byte order behind its mark, as Windows Notepad
// saves "Unicode" files. A rewrite keeps the file's own encoding.
enum class Encoding { Utf8, Utf16LE, Utf16BE };

constexpr std::string_view kUtf16LEBom = "\xFF\xFE";
constexpr std::string_view kUtf16BEBom = "\xFE\xFF";

// UTF-16 bytes (no mark) as UTF-8; a lone surrogate or an odd last byte becomes U+FFFD.
std::string DecodeUtf16(std::string_view bytes, bool bigEndian) {
    std::u16string units;
    for (std::size_t at = 0; at + 1 < bytes.size(); at += 2) {
        const auto first = static_cast<unsigned char>(bytes[at]);
        const auto second = static_cast<unsigned char>(bytes[at + 1]);
        units += static_cast<char16_t>(bigEndian ? (first << 8) | second : (second << 8) | first);
    }
    std::string text = Utf8FromUtf16(units);
    if (bytes.size() % 2 != 0) {
        text += "\xEF\xBF\xBD"; // U+FFFD
    }
    return text;
}

// UTF-8 text as UTF-16 bytes (no mark); a byte that starts no character becomes U+FFFD.
std::string EncodeUtf16(std::string_view text, bool bigEndian) {
    std::string out;
    for (const char16_t unit : Utf16FromUtf8(text)) {
        const auto high = static_cast<char>(unit >> 8);
        const auto low = static_cast<char>(unit & 0xFF);
        out += bigEndian ? high : low;
        out += bigEndian ? low : high;
    }
    return out;
}

struct Document {
    Encoding encoding = Encoding::Utf8;
    std::string bom; // kept so a rewrite puts it back
    std::vector<Line> lines;
};

Document Parse(std::string_view content) {
    Document doc;
    std::string decoded;
    if (content.starts_with(kUtf16LEBom) || content.starts_with(kUtf16BEBom)) {
        const bool bigEndian = content.starts_with(kUtf16BEBom);
        doc.encoding = bigEndian ? Encoding::Utf16BE : Encoding::Utf16LE;
        doc.bom = content.substr(0, 2);
        decoded = DecodeUtf16(content.substr(2), bigEndian);
        content = decoded;
    } else if (content.starts_with(kBom)) {
        doc.bom = kBom;
        content.remove_prefix(kBom.size());
    }
    // A line ends at CR LF, LF or a lone CR: a CR is never part of a value, so what a later write
    // puts back is what was read.
    while (!content.empty()) {
        const auto end = content.find_first_of("\r\n");
        if (end == std::string_view::npos) {
            doc.lines.push_back({std::string(content), {}});
            break;
        }
        const std::size_t endingLength = content.substr(end, 2) == "\r\n" ? 2 : 1;
        doc.lines.push_back(
            {std::string(content.substr(0, end)), std::string(content.substr(end, endingLength))});
        content.remove_prefix(end + endingLength);
    }
    return doc;
}

std::string Join(const Document& doc) {
    std::string text;
    for (const auto& line : doc.lines) {
        text += line.text;
        text += line.ending;
    }
    if (doc.encoding == Encoding::Utf8) {
        return doc.bom + text;
    }
    return doc.bom + EncodeUtf16(text, doc.encoding == Encoding::Utf16BE);
}

// New lines follow the file's own style, judged by its first line ending; CRLF otherwise.
std::string LineEnding(const Document& doc) {
    if (doc.lines.empty() || doc.lines.front().ending.empty()) {
        return "\r\n";
    }
    return doc.lines.front().ending;
}

std::string_view Trim(std::string_view text) {
    const auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// Names are compared with ASCII case folding only. Windows folds all of Unicode, but the agent's
// section and key names are plain ASCII, so the result is the same.
bool SameName(std::string_view a, std::string_view b) {
    const auto fold = [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    };
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (fold(a[i]) != fold(b[i])) {
            return false;
        }
    }
    return true;
}

// What one line means. A line holding '=' is a key even when it looks like a comment, as on
// Windows: ";CNPJ=1" is the key ";CNPJ", which no caller asks for.
struct LineMeaning {
    enum class Kind { Other, Section, Key };
    Kind kind = Kind::Other;
    std::string_view name;
    std::string_view value; // keys only, blanks removed, quotes still there
};

LineMeaning Interpret(std::string_view text) {
    text = Trim(text);
    if (text.starts_with('[')) {
        const auto close = text.find(']');
        if (close != std::string_view::npos) {
            return {LineMeaning::Kind::Section, Trim(text.substr(1, close - 1)), {}};
        }
    }
    const auto equals = text.find('=');
    if (equals == std::string_view::npos) {
        return {};
    }
    return {LineMeaning::Kind::Key, Trim(text.substr(0, equals)), Trim(text.substr(equals + 1))};
}

// Where a key lives. Only the first section of that name is searched and the first matching
// key in it counts, so later duplicates are never read nor written.
struct Position {
    std::optional<std::size_t> section; // line of the section header
    std::optional<std::size_t> key;     // line of the key
    std::size_t lastFilled = 0;         // last non-blank line of the section; new keys go after it
};

Position Locate(const std::vector<Line>& lines, std::string_view section, std::string_view key) {
    Position pos;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const LineMeaning meaning = Interpret(lines[i].text);
        if (!pos.section) {
            if (meaning.kind == LineMeaning::Kind::Section && SameName(meaning.name, section)) {
                pos.section = i;
                pos.lastFilled = i;
            }
            continue;
        }
        if (meaning.kind == LineMeaning::Kind::Section) {
            break;
        }
        if (!Trim(lines[i].text).empty()) {
            pos.lastFilled = i;
        }
        if (meaning.kind == LineMeaning::Kind::Key && !pos.key && SameName(meaning.name, key)) {
            pos.key = i;
        }
    }
    return pos;
}

std::string_view Unquote(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

// The file a chain of symbolic links ends at, so a write changes the target and keeps the link.
std::optional<fs::path> FollowLinks(fs::path path) {
    for (int hops = 0; hops < 40; ++hops) { // the kernel gives up after 40 links as well
        std::error_code error;
        if (!fs::is_symlink(fs::symlink_status(path, error))) {
            return path;
        }
        const fs::path next = fs::read_symlink(path, error);
        if (error) {
            return std::nullopt;
        }
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
    return std::nullopt;
}

// Refuses what cannot be stored on one line, or would be read back as something else.
bool CanStore(std::string_view section, std::string_view key, std::string_view value) {
    constexpr std::string_view kLineBreaks = "\r\n";
    constexpr auto npos = std::string_view::npos;
    return section.find_first_of(kLineBreaks) == npos && key.find_first_of(kLineBreaks) == npos &&
           value.find_first_of(kLineBreaks) == npos && key.find('=') == npos &&
           section.find(']') == npos;
}

// Sets "key=value": on the key's own line, after the last non-blank line of its section (before
// the blank lines that separate it from the next one), or in a new section at the end.
void Apply(Document& doc, std::string_view section, std::string_view key, std::string_view value) {
    const std::string eol = LineEnding(doc);
    std::string entry = std::string(key) + "=" + std::string(value);
    const Position pos = Locate(doc.lines, section, key);
    if (pos.key) {
        doc.lines[*pos.key].text = std::move(entry);
        return;
    }
    if (pos.section) {
        Line& anchor = doc.lines[pos.lastFilled];
        if (anchor.ending.empty()) {
            anchor.ending = eol;
        }
        const auto at = doc.lines.begin() + static_cast<std::ptrdiff_t>(pos.lastFilled + 1);
        doc.lines.insert(at, Line{std::move(entry), eol});
        return;
    }
    if (!doc.lines.empty() && doc.lines.back().ending.empty()) {
        doc.lines.back().ending = eol;
    }
    doc.lines.push_back({"[" + std::string(section) + "]", eol});
    doc.lines.push_back({std::move(entry), eol});
}

} // namespace

IniFileError::IniFileError(const fs::path& path)
    : std::runtime_error("Unable to write to " + Utf8FromPath(path)) {}

IniFile::IniFile(fs::path path) : m_path(std::move(path)) {}

const fs::path& IniFile::FileName() const {
    return m_path;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view defaultValue) const {
    const auto snap = ReadWholeFile(m_path);
    if (!snap) {
        return std::string(defaultValue);
    }
    const Document doc = Parse(snap->content);
    const Position pos = Locate(doc.lines, Trim(section), Trim(key));
    if (!pos.key) {
        return std::string(defaultValue);
    }
    const std::string_view value = Unquote(Interpret(doc.lines[*pos.key].text).value);
    return std::string(CutToUtf16Units(value, kMaxValueUnits));
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    if (!CanStore(section, key, value)) {
        throw IniFileError(m_path);
    }
    const auto target = FollowLinks(m_path);
    if (!target) {
        throw IniFileError(m_path);
    }
    const auto snap = ReadWholeFile(*target);
    if (!snap || (snap->exists && !MayWrite(*target))) {
        throw IniFileError(m_path);
    }
    Document doc = Parse(snap->content);
    Apply(doc, Trim(section), Trim(key), value);
    const std::string data = Join(doc);
    switch (ReplaceFileAtomically(*target, data)) {
    case ReplaceOutcome::Written:
        return;
    case ReplaceOutcome::NoTemporaryFile:
        // A folder we may not create files in, holding a file we may write: rewrite it in place.
        if (snap->exists && RewriteFileInPlace(*target, data)) {
            return;
        }
        break;
    case ReplaceOutcome::Failed:
        break;
    }
    throw IniFileError(m_path);
}
