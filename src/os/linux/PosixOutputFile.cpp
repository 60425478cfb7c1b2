/*
 * Opens an output file on Linux so that only a regular file with a single name is ever emptied.
 * The open neither follows a final symbolic link nor waits on a FIFO, and the descriptor's status
 * is checked before anything changes. Only then is blocking restored, the file truncated and, for
 * OwnerOnly, its mode narrowed. Write and Close report failures through m_error.
 */
#include "os/OutputFile.h"
#include "os/linux/UniqueFd.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

struct OutputFile::Handle {
    UniqueFd fd;
};

OutputFile::OutputFile(std::unique_ptr<Handle> handle) : m_handle(std::move(handle)) {}
OutputFile::OutputFile(OutputFile&&) noexcept = default;
OutputFile& OutputFile::operator=(OutputFile&&) noexcept = default;
OutputFile::~OutputFile() = default;

std::optional<OutputFile> OutputFile::OpenRegular(const std::filesystem::path& path, Access access,
                                                  std::string& reason) {
    const bool ownerOnly = access == Access::OwnerOnly;
    // O_NONBLOCK: opening a FIFO without a reader would otherwise wait for one.
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                       ownerOnly ? 0600 : 0666));
    if (!fd) {
        // O_NOFOLLOW makes open fail with ELOOP when the last path component is a symbolic link.
        reason = errno == ELOOP ? "é um link simbólico" : std::strerror(errno);
        return std::nullopt;
    }
    struct stat status {};
    if (!IsRegularFile(fd.get(), status, reason)) {
        return std::nullopt;
    }
    // Another name of the same file (a hard link, made by whoever could write to the folder) would
    // have its bytes and mode replaced through this one.
    if (status.st_nlink > 1) {
        reason = kHasOtherLinks;
        return std::nullopt;
    }
    const int flags = ::fcntl(fd.get(), F_GETFL);
    // Clearing O_NONBLOCK lets later writes block normally. Truncating only after the checks
    // leaves a refused file untouched. fchmod runs only when the mode differs from 0600: for
    // example, an existing 0644 file becomes 0600.
    if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0 ||
        ::ftruncate(fd.get(), 0) != 0 ||
        (ownerOnly && (status.st_mode & 07777) != (S_IRUSR | S_IWUSR) &&
         ::fchmod(fd.get(), S_IRUSR | S_IWUSR) != 0)) {
        reason = std::strerror(errno);
        return std::nullopt;
    }
    return OutputFile(std::make_unique<Handle>(Handle{std::move(fd)}));
}

bool OutputFile::Write(std::string_view data) {
    if (!m_handle || !WriteAll(m_handle->fd.get(), data)) {
        // Once Close has dropped the handle, errno has nothing to do with this call, so a fixed
        // text is used.
        m_error = m_handle ? std::strerror(errno) : "o arquivo está fechado";
        return false;
    }
    return true;
}

bool OutputFile::Close() {
    if (!m_handle) {
        return true;
    }
    const bool closed = m_handle->fd.close();
    if (!closed) {
        m_error = std::strerror(errno);
    }
    // The handle goes even when close failed, so a second Close returns true.
    m_handle.reset();
    return closed;
}
