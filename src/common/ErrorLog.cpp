#include "common/ErrorLog.h"

#include "common/Utf8.h"
#include "common/Utf8Path.h"
#include "platform/OutputFile.h"
#include "platform/SystemCodePage.h"

#include <optional>
#include <string_view>

std::string ToLocaleCharset(const std::string& utf8) {
    SystemCodePage codePage;
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const std::size_t length = Utf8SequenceLength(utf8, i);
        if (length == 0) {
            out.push_back('?');
            ++i;
            continue;
        }
        if (!codePage.Append(std::string_view(utf8.data() + i, length), out)) {
            out.push_back('?');
        }
        i += length;
    }
    return out;
}

std::filesystem::path ErrorLogPath() {
    return std::filesystem::current_path() / "LOG" / "AppErro.txt";
}

std::string OnOneLine(std::string text) {
    for (char& c : text) {
        if (c == '\r' || c == '\n') {
            c = ' ';
        }
    }
    return text;
}

void RegistrarErro(const std::string& message) {
    const std::filesystem::path path = ErrorLogPath();
    const std::string line = ToLocaleCharset("Erro -> " + OnOneLine(message)) + "\r\n";
    std::string reason;
    std::optional<OutputFile> file =
        OutputFile::OpenRegular(path, OutputFile::Access::Everyone, reason);
    if (!file) {
        throw ErrorLogError("Unable to write to " + Utf8FromPath(path) + ": " + reason);
    }
    if (!file->Write(line) || !file->Close()) {
        throw ErrorLogError("Unable to write to " + Utf8FromPath(path) + ": " + file->Error());
    }
}
