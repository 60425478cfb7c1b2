/*
 * Opens a file read-only on Linux and keeps it only when fstat on the open descriptor shows a
 * regular file, recording its size at that moment. Read and Seek then act directly on the
 * descriptor held in Handle, which closes it when the InputFile goes.
 */
#include "os/InputFile.h"
#include "os/linux/UniqueFd.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

struct InputFile::Handle {
    UniqueFd fd;
};

InputFile::InputFile(std::unique_ptr<Handle> handle, std::uint64_t size)
    : m_handle(std::move(handle)), m_size(size) {}
InputFile::InputFile(InputFile&&) noexcept = default;
InputFile& InputFile::operator=(InputFile&&) noexcept = default;
InputFile::~InputFile() = default;

std::optional<InputFile> InputFile::OpenRegular(const std::filesystem::path& path,
                                                std::string& reason) {
    // O_CLOEXEC closes this descriptor in any program the process later executes.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd) {
        reason = std::strerror(errno);
        return std::nullopt;
    }
    struct stat status {};
    // The check uses the open descriptor, so it describes the very file that will be read, even if
    // the path is renamed or replaced afterwards.
    if (!IsRegularFile(fd.get(), status, reason)) {
        return std::nullopt;
    }
    return InputFile(std::make_unique<Handle>(Handle{std::move(fd)}),
                     static_cast<std::uint64_t>(status.st_size));
}

std::optional<std::size_t> InputFile::Read(char* buffer, std::size_t size) noexcept {
    for (;;) {
        const ssize_t got = ::read(m_handle->fd.get(), buffer, size);
        if (got >= 0) {
            return static_cast<std::size_t>(got);
        }
        // A signal that interrupts read before any data arrives gives EINTR, so the read is simply
        // repeated; any other error is a failure.
        if (errno != EINTR) {
            return std::nullopt;
        }
    }
}

bool InputFile::Seek(std::int64_t offset, Origin origin) noexcept {
    const int whence = origin == Origin::Start     ? SEEK_SET
                       : origin == Origin::Current ? SEEK_CUR
                                                   : SEEK_END;
    // lseek gives the new offset or -1, so only a negative result is a failure.
    return ::lseek(m_handle->fd.get(), static_cast<off_t>(offset), whence) >= 0;
}
