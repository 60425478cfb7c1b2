#include "os/WholeFile.h"
#include "os/linux/UniqueFd.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Removes a temporary file unless it was renamed into place.
class TemporaryFile {
public:
    explicit TemporaryFile(fs::path path) : m_path(std::move(path)) {}
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile() {
        if (!m_path.empty()) {
            ::unlink(m_path.c_str());
        }
    }

    void Release() { m_path.clear(); }

private:
    fs::path m_path;
};

// Makes the rename itself survive a crash. The new content is already in place, so a failure
// here is not worth reporting.
void SyncFolder(const fs::path& folder) {
    UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd) {
        ::fsync(fd.get());
    }
}

} // namespace

std::optional<WholeFile> ReadWholeFile(const fs::path& file) {
    WholeFile whole;
    // O_NONBLOCK keeps a FIFO in that place from hanging the open.
    UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd) {
        if (errno == ENOENT) {
            return whole;
        }
        return std::nullopt;
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    whole.exists = true;
    char buffer[8192];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n == 0) {
            break;
        }
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return std::nullopt;
        }
        whole.content.append(buffer, static_cast<std::size_t>(n));
    }
    return whole;
}

std::optional<std::string> NotARegularFile(const fs::path& file) {
    struct stat status {};
    if (::lstat(file.c_str(), &status) != 0) {
        return std::nullopt;
    }
    if (S_ISLNK(status.st_mode)) {
        return "é um link simbólico";
    }
    if (!S_ISREG(status.st_mode)) {
        return "não é um arquivo comum";
    }
    return std::nullopt;
}

bool MayWrite(const fs::path& file) {
    return ::access(file.c_str(), W_OK) == 0;
}

ReplaceOutcome ReplaceFileAtomically(const fs::path& target, std::string_view data,
                                     std::string* reason) {
    // The reason is taken before the temporary file's removal can change errno.
    const auto failed = [reason] {
        if (reason != nullptr) {
            *reason = std::strerror(errno);
        }
        return ReplaceOutcome::Failed;
    };
    static std::atomic<unsigned> counter{0};
    struct stat old {};
    const bool existed = ::stat(target.c_str(), &old) == 0;
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    fs::path tempPath;
    int rawFd = -1;
    for (int attempt = 0; attempt < 100 && rawFd < 0; ++attempt) {
        tempPath = folder / ("." + target.filename().string() + "." + std::to_string(::getpid()) +
                             "." + std::to_string(counter++) + ".tmp");
        // Mode 0666 lets the umask decide the permissions of a brand-new file.
        rawFd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (rawFd < 0 && errno != EEXIST) {
            break;
        }
    }
    if (rawFd < 0) {
        // Only a folder we may not write to is worth the in-place fallback; on a full disk or a
        // read-only file system a rewrite in place would fail as well, or worse, half-way.
        return errno == EACCES || errno == EPERM ? ReplaceOutcome::NoTemporaryFile : failed();
    }
    UniqueFd fd(rawFd);
    TemporaryFile temp(tempPath);
    if (existed) {
        // Keep the owner where allowed (only root may hand a file to someone else), then the
        // permission bits, which the chown could have changed.
        if (::fchown(fd.get(), old.st_uid, old.st_gid) != 0) {
            // Not allowed: the rewritten file belongs to us, with the same permission bits.
        }
        if (::fchmod(fd.get(), old.st_mode & 07777) != 0) {
            return failed();
        }
    }
    if (!WriteAll(fd.get(), data) || ::fsync(fd.get()) != 0 || !fd.close()) {
        return failed();
    }
    if (::rename(tempPath.c_str(), target.c_str()) != 0) {
        return failed();
    }
    temp.Release();
    SyncFolder(folder);
    return ReplaceOutcome::Written;
}

bool RewriteFileInPlace(const fs::path& target, std::string_view data) {
    UniqueFd fd(::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
    return fd && WriteAll(fd.get(), data) && ::fsync(fd.get()) == 0 && fd.close();
}
