#include "printing/PrintJobChoices.h"

#include "common/TParametros.h"
#include "common/Utf8.h"
#include "common/Utf8Path.h"

#include <cstddef>
#include <string>

namespace {

constexpr std::size_t kMaxSpoolNameCharacters = 200;
// A file name's limit on Linux file systems (NAME_MAX), in bytes.
constexpr std::size_t kMaxFileNameBytes = 255;
constexpr const char* kSpoolExtension = ".pdf";

bool SelectsProgram(const std::string& flag) {
    return flag.empty() || flag == "S";
}

// Characters of UTF-8 text; a byte that starts no well-formed sequence counts as one.
std::size_t CharacterCount(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t index = 0; index < text.size(); ++count) {
        const std::size_t length = Utf8SequenceLength(text, index);
        index += length == 0 ? 1 : length;
    }
    return count;
}

// Windows takes these names, whatever their case and extension ("nul.pdf", "Com1.x.pdf"), for
// devices: the part before the first dot, without the blanks that end it, is what counts. The
// serial and parallel ports end in a digit from 1 to 9 or in a superscript one, two or three.
bool IsWindowsDeviceName(std::string_view name) {
    std::string base(name.substr(0, name.find('.')));
    while (!base.empty() && base.back() == ' ') {
        base.pop_back();
    }
    for (char& c : base) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL") {
        return true;
    }
    if (base.size() < 4 || (base.compare(0, 3, "COM") != 0 && base.compare(0, 3, "LPT") != 0)) {
        return false;
    }
    const std::string_view digit = std::string_view(base).substr(3);
    // U+00B9, U+00B2 and U+00B3 in UTF-8.
    return (digit.size() == 1 && digit[0] >= '1' && digit[0] <= '9') || digit == "\xC2\xB9" ||
           digit == "\xC2\xB2" || digit == "\xC2\xB3";
}

} // namespace

PrintBackend ChoosePrintBackend(const TParametros& parametros) {
    if (SelectsProgram(parametros.Sumatra)) {
        return PrintBackend::Sumatra;
    }
    if (SelectsProgram(parametros.Adobe)) {
        return PrintBackend::Acrobat;
    }
    return PrintBackend::None;
}

bool DeletesSpoolFile(const TParametros& parametros) {
    return parametros.Apagar == "S";
}

std::optional<std::string> UnsafeSpoolNameReason(std::string_view guid) {
    if (guid.find_first_of("/\\") != std::string_view::npos) {
        return "contém separador de caminho";
    }
    if (guid.find("..") != std::string_view::npos) {
        return "contém \"..\"";
    }
    for (const char c : guid) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            return "contém caractere de controle";
        }
    }
    if (guid.find_first_of("<>:\"|?*") != std::string_view::npos) {
        return "contém caractere proibido em nomes de arquivo (< > : \" | ? *)";
    }
    if (!IsValidUtf8(guid)) {
        return "não é texto UTF-8 válido";
    }
    if (!guid.empty() && (guid.back() == '.' || guid.back() == ' ')) {
        return "termina com ponto ou espaço";
    }
    if (IsWindowsDeviceName(guid)) {
        return "é um nome reservado do Windows (CON, PRN, AUX, NUL, COM1 a COM9, COM¹ a COM³, "
               "LPT1 a LPT9, LPT¹ a LPT³)";
    }
    if (CharacterCount(guid) > kMaxSpoolNameCharacters) {
        return "tem mais de 200 caracteres";
    }
    if (guid.size() + std::string_view(kSpoolExtension).size() > kMaxFileNameBytes) {
        return "com \".pdf\" passa de 255 bytes";
    }
    return std::nullopt;
}

std::string SpoolFilePath(const std::string& currentDirectory, const std::string& guid) {
    return currentDirectory + kPathSeparator + "PDF" + kPathSeparator + guid + kSpoolExtension;
}
