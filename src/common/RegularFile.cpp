/*
 * Opens or creates a file for writing without following a final symbolic link or waiting on a
 * FIFO, refusing anything not regular before emptying it.
 */
#include "common/RegularFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

UniqueFd OpenRegularFileForWriting(const std::filesystem::path& path, mode_t mode, bool ownerOnly,
                                   std::string& reason) {
    // O_NONBLOCK: opening a FIFO without a reader would otherwise wait for one.
    UniqueFd fd(
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, mode));
    if (!fd) {
        reason = errno == ELOOP ? "é um link simbólico" : std::strerror(errno);
        return {};
    }
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0) {
        reason = std::strerror(errno);
        return {};
    }
    // Tested on the open descriptor, before ftruncate, so a FIFO or device at path is never
    // emptied.
    if (!S_ISREG(status.st_mode)) {
        reason = "não é um arquivo comum";
        return {};
    }
    const int flags = ::fcntl(fd.get(), F_GETFL);
    // Blocking is restored for later writes; fchmod runs only when the mode isn't already 0600.
    if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0 ||
        ::ftruncate(fd.get(), 0) != 0 ||
        (ownerOnly && (status.st_mode & 07777) != (S_IRUSR | S_IWUSR) &&
         ::fchmod(fd.get(), S_IRUSR | S_IWUSR) != 0)) {
        reason = std::strerror(errno);
        return {};
    }
    return fd;
}
