#include "common/ErrorLog.h"

#include "common/ControlCharacters.h"
#include "common/Utf8.h"
#include "common/Utf8Path.h"
#include "os/OutputFile.h"
#include "os/SystemCodePage.h"
#include "os/WholeFile.h"
#include "os/WorkingFolder.h"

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
    return WorkingFolder() / "LOG" / "AppErro.txt";
}

void RegistrarErro(const std::string& message) {
    const std::filesystem::path path = ErrorLogPath();
    // Cleaned before the conversion, which would turn a C1 control into the code page's own byte.
    const std::string line =
        ToLocaleCharset("Erro -> " + WithoutControlCharacters(message, LineBreaks::Blanked)) +
        "\r\n";
    auto failure = [&path](const std::string& reason) {
        return ErrorLogError("Unable to write to " + Utf8FromPath(path) + ": " + reason);
    };
    if (const auto reason = NotARegularFile(path)) {
        throw failure(*reason);
    }
    // The new line goes to a file beside the log that then takes its place: a write that fails (a
    // full disk) leaves the previous line where it was.
    std::string reason;
    switch (ReplaceFileAtomically(path, line, &reason)) {
    case ReplaceOutcome::Written:
        return;
    case ReplaceOutcome::Failed:
        throw failure(reason);
    case ReplaceOutcome::NoTemporaryFile:
        break; // a LOG folder that only lets its existing file be written: written in place
    }
    std::optional<OutputFile> file =
        OutputFile::OpenRegular(path, OutputFile::Access::Everyone, reason);
    if (!file) {
        throw failure(reason);
    }
    if (!file->Write(line) || !file->Close()) {
        throw failure(file->Error());
    }
}
