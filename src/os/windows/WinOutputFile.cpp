#include "os/OutputFile.h"
#include "os/windows/Wide.h"
#include "os/windows/WriteAll.h"

#include <windows.h>

struct OutputFile::Handle {
    HANDLE file = INVALID_HANDLE_VALUE;
    ~Handle() {
        if (file != INVALID_HANDLE_VALUE) {
            CloseHandle(file);
        }
    }
};

OutputFile::OutputFile(std::unique_ptr<Handle> handle) : m_handle(std::move(handle)) {}
OutputFile::OutputFile(OutputFile&&) noexcept = default;
OutputFile& OutputFile::operator=(OutputFile&&) noexcept = default;
OutputFile::~OutputFile() = default;

// The user's own folders are the user's alone by their inherited permissions: Access changes
// nothing on Windows.
std::optional<OutputFile> OutputFile::OpenRegular(const std::filesystem::path& path, Access,
                                                  std::string& reason) {
    auto handle = std::make_unique<Handle>();
    // FILE_FLAG_OPEN_REPARSE_POINT: a symbolic link or junction is opened itself, and refused
    // below, instead of the file it points at.
    handle->file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle->file == INVALID_HANDLE_VALUE) {
        reason = WindowsErrorText(GetLastError());
        return std::nullopt;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(handle->file) != FILE_TYPE_DISK ||
        !GetFileInformationByHandle(handle->file, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        reason = "não é um arquivo comum";
        return std::nullopt;
    }
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        reason = "é um link simbólico";
        return std::nullopt;
    }
    // Another name of the same file (a hard link) would have its bytes replaced through this one.
    if (info.nNumberOfLinks > 1) {
        reason = kHasOtherLinks;
        return std::nullopt;
    }
    if (!SetEndOfFile(handle->file)) { // the position is at the start: this empties it
        reason = WindowsErrorText(GetLastError());
        return std::nullopt;
    }
    return OutputFile(std::move(handle));
}

bool OutputFile::Write(std::string_view data) {
    if (!m_handle) {
        m_error = "o arquivo está fechado";
        return false;
    }
    if (!WriteAll(m_handle->file, data)) {
        m_error = WindowsErrorText(GetLastError());
        return false;
    }
    return true;
}

bool OutputFile::Close() {
    if (!m_handle) {
        return true;
    }
    const HANDLE file = m_handle->file;
    m_handle->file = INVALID_HANDLE_VALUE;
    m_handle.reset();
    if (!CloseHandle(file)) {
        m_error = WindowsErrorText(GetLastError());
        return false;
    }
    return true;
}
