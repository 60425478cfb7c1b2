/*
 * Opens a file on Windows for reading and keeps it only when it is a disk file and not a
 * directory, recording its size at open. Handle closes the file when the InputFile goes, and Read
 * and Seek act directly on that handle.
 */
#include "os/InputFile.h"
#include "os/windows/Wide.h"

#include <windows.h>

struct InputFile::Handle {
    HANDLE file = INVALID_HANDLE_VALUE;
    ~Handle() {
        if (file != INVALID_HANDLE_VALUE) {
            CloseHandle(file);
        }
    }
};

InputFile::InputFile(std::unique_ptr<Handle> handle, std::uint64_t size)
    : m_handle(std::move(handle)), m_size(size) {}
InputFile::InputFile(InputFile&&) noexcept = default;
InputFile& InputFile::operator=(InputFile&&) noexcept = default;
InputFile::~InputFile() = default;

std::optional<InputFile> InputFile::OpenRegular(const std::filesystem::path& path,
                                                std::string& reason) {
    // The Handle exists before CreateFileW, so its destructor closes the file on every early
    // return below.
    auto handle = std::make_unique<Handle>();
    // OPEN_EXISTING never creates a file. The sharing flags let other processes keep reading and
    // writing the file while it is open here.
    handle->file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle->file == INVALID_HANDLE_VALUE) {
        reason = WindowsErrorText(GetLastError());
        return std::nullopt;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    LARGE_INTEGER size{};
    // FILE_TYPE_DISK rules out pipes, consoles and character devices, and the attribute test rules
    // out directories. Any failing step gives the same reason.
    if (GetFileType(handle->file) != FILE_TYPE_DISK ||
        !GetFileInformationByHandle(handle->file, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
        !GetFileSizeEx(handle->file, &size)) {
        reason = "não é um arquivo comum";
        return std::nullopt;
    }
    return InputFile(std::move(handle), static_cast<std::uint64_t>(size.QuadPart));
}

std::optional<std::size_t> InputFile::Read(char* buffer, std::size_t size) noexcept {
    DWORD got = 0;
    // ReadFile takes a DWORD count, so a larger request is capped at 1 GiB. A 3 GiB request
    // returns at most 1073741824 bytes, and the caller reads again for the rest.
    const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(size, 1U << 30));
    if (!ReadFile(m_handle->file, buffer, piece, &got, nullptr)) {
        return std::nullopt;
    }
    // A synchronous ReadFile that succeeds with 0 bytes read means the end of the file.
    return got;
}

bool InputFile::Seek(std::int64_t offset, Origin origin) noexcept {
    LARGE_INTEGER distance{};
    distance.QuadPart = offset;
    const DWORD method = origin == Origin::Start     ? FILE_BEGIN
                         : origin == Origin::Current ? FILE_CURRENT
                                                     : FILE_END;
    // A null new-position pointer means the resulting offset is not asked for; a nonzero return
    // means success.
    return SetFilePointerEx(m_handle->file, distance, nullptr, method) != 0;
}
