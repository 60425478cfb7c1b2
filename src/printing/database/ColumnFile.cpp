#include "printing/database/ColumnFile.h"

#include "common/Utf8Path.h"
#include "os/OutputFile.h"

#include <optional>
#include <string>
#include <system_error>

std::uintmax_t WriteColumnFile(const std::filesystem::path& path,
                               const std::function<void(const PieceWriter&)>& produce) {
    // A file failure belongs to the file: the query stays on its row and the connection open.
    auto failOnFile = [&](const std::string& reason) {
        throw FileWriteError("Não foi possível gravar o arquivo " + Utf8FromPath(path) + ": " +
                             reason);
    };
    std::string reason;
    std::optional<OutputFile> file =
        OutputFile::OpenRegular(path, OutputFile::Access::OwnerOnly, reason);
    if (!file) {
        failOnFile(reason);
    }
    // A write that fails (a full disk) takes its partial file away: it would hold the room the
    // next documents need, and no program must print half a document.
    struct PartialFileRemover {
        std::optional<OutputFile>& file;
        const std::filesystem::path& path;
        bool complete = false;
        ~PartialFileRemover() {
            if (!complete) {
                file.reset();
                std::error_code ignored;
                std::filesystem::remove(path, ignored);
            }
        }
    } remover{file, path};
    std::uintmax_t written = 0;
    produce([&](std::string_view piece) {
        if (!file->Write(piece)) {
            failOnFile(file->Error());
        }
        written += piece.size();
    });
    if (!file->Close()) {
        failOnFile(file->Error());
    }
    remover.complete = true;
    return written;
}
