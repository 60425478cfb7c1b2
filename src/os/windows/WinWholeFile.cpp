/*
 * Reads, checks and replaces whole files on Windows. ReadWholeFile gives a missing file as a
 * result with no content, and fails only on other errors. ReplaceFileAtomically writes the new
 * content to a hidden temporary file in the target's own folder, flushes and closes it, then moves
 * it over the target. When that folder refuses the temporary file it returns NoTemporaryFile, the
 * case for the in-place fallback, RewriteFileInPlace. FileHandle closes each handle on every
 * return path.
 */
#include "os/WholeFile.h"
#include "os/windows/Wide.h"
#include "os/windows/WriteAll.h"

#include <atomic>
#include <string>
#include <windows.h>

namespace fs = std::filesystem;

namespace {

// Owns one HANDLE and closes it on destruction; copying is deleted so that no handle is closed
// twice.
class FileHandle {
public:
    explicit FileHandle(HANDLE handle) : m_handle(handle) {}
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle() { close(); }

    HANDLE get() const { return m_handle; }
    explicit operator bool() const { return m_handle != INVALID_HANDLE_VALUE; }
    // The member is reset before CloseHandle, so the destructor cannot close the handle again. An
    // already closed handle reports true, so only a real CloseHandle failure gives false.
    bool close() {
        const HANDLE handle = m_handle;
        m_handle = INVALID_HANDLE_VALUE;
        return handle == INVALID_HANDLE_VALUE || CloseHandle(handle) != 0;
    }

private:
    HANDLE m_handle;
};

// False when either step fails, with GetLastError set by that step; the flush runs only after
// every byte was written.
bool WriteAllAndFlush(HANDLE file, std::string_view data) {
    return WriteAll(file, data) && FlushFileBuffers(file) != 0;
}

} // namespace

// A missing file or folder gives a result whose exists flag is left unset and whose content is
// empty; any other open failure gives nullopt. FILE_SHARE_WRITE lets the file be read while
// another program holds it open for writing.
std::optional<WholeFile> ReadWholeFile(const fs::path& file) {
    WholeFile whole;
    FileHandle handle(CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
            return whole;
        }
        return std::nullopt;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    // Refuses pipes, consoles and folders: only a disk file is read.
    if (GetFileType(handle.get()) != FILE_TYPE_DISK ||
        !GetFileInformationByHandle(handle.get(), &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return std::nullopt;
    }
    whole.exists = true;
    char buffer[8192];
    // Reads in 8192-byte pieces until ReadFile returns zero bytes, the end of the file; a read
    // error drops everything already read.
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(handle.get(), buffer, sizeof buffer, &got, nullptr)) {
            return std::nullopt;
        }
        if (got == 0) {
            break;
        }
        whole.content.append(buffer, got);
    }
    return whole;
}

// Gives nullopt both for a regular file and for a path whose attributes cannot be read, such as a
// missing one. The reparse-point test comes first, so a junction, which is also a directory, is
// reported as a link.
std::optional<std::string> NotARegularFile(const fs::path& file) {
    const DWORD attributes = GetFileAttributesW(file.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return std::nullopt;
    }
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        return "é um link simbólico";
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 || (attributes & FILE_ATTRIBUTE_DEVICE) != 0) {
        return "não é um arquivo comum";
    }
    return std::nullopt;
}

bool MayWrite(const fs::path& file) {
    const DWORD attributes = GetFileAttributesW(file.c_str());
    // False for a missing or unreadable path as well as for a read-only file.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) == 0;
}

ReplaceOutcome ReplaceFileAtomically(const fs::path& target, std::string_view data,
                                     std::string* reason) {
    static std::atomic<unsigned> counter{0};
    // The temporary file sits in the target's folder so that MoveFileExW only renames within one
    // volume.
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    fs::path tempPath;
    HANDLE raw = INVALID_HANDLE_VALUE;
    DWORD error = ERROR_SUCCESS;
    for (int attempt = 0; attempt < 100 && raw == INVALID_HANDLE_VALUE; ++attempt) {
        // For example, target a.txt, process 1234 and counter 7 give ".a.txt.1234.7.tmp". The
        // counter is static and atomic, so threads in one process take different numbers.
        tempPath = folder / (L"." + target.filename().wstring() + L"." +
                             std::to_wstring(GetCurrentProcessId()) + L"." +
                             std::to_wstring(counter++) + L".tmp");
        raw = CreateFileW(tempPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
        error = GetLastError();
        // Only a name that already exists leads to another try, up to 100 names; any other error
        // ends the loop.
        if (raw == INVALID_HANDLE_VALUE && error != ERROR_FILE_EXISTS) {
            break;
        }
    }
    if (raw == INVALID_HANDLE_VALUE) {
        // Only a folder we may not write to is worth the in-place fallback.
        if (error == ERROR_ACCESS_DENIED) {
            return ReplaceOutcome::NoTemporaryFile;
        }
        if (reason != nullptr) {
            *reason = WindowsErrorText(error);
        }
        return ReplaceOutcome::Failed;
    }
    FileHandle temp(raw);
    // The temporary file is closed before the move, since it was opened without sharing.
    const bool written = WriteAllAndFlush(temp.get(), data);
    if (!temp.close() || !written ||
        !MoveFileExW(tempPath.c_str(), target.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        if (reason != nullptr) {
            *reason = WindowsErrorText(GetLastError());
        }
        // The temporary file is deleted after any failure of writing, closing or moving.
        DeleteFileW(tempPath.c_str());
        return ReplaceOutcome::Failed;
    }
    return ReplaceOutcome::Written;
}

bool RewriteFileInPlace(const fs::path& target, std::string_view data) {
    FileHandle handle(CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                  TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    // TRUNCATE_EXISTING fails when the target does not exist. True only when the write, the flush
    // and the close all succeed.
    return handle && WriteAllAndFlush(handle.get(), data) && handle.close();
}
