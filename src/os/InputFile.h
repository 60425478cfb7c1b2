#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

// A regular file open for reading in binary, closed when it goes.
class InputFile {
public:
    enum class Origin { Start, Current, End };

    // Opens path for reading; only a regular file opens. On failure there is no file and reason
    // says why.
    static std::optional<InputFile> OpenRegular(const std::filesystem::path& path,
                                                std::string& reason);

    InputFile(InputFile&&) noexcept;
    InputFile& operator=(InputFile&&) noexcept;
    ~InputFile();

    // The size when it was opened, in bytes.
    std::uint64_t Size() const noexcept { return m_size; }
    // Reads up to size bytes: how many were read (0 at the end), or nothing on failure.
    std::optional<std::size_t> Read(char* buffer, std::size_t size) noexcept;
    // Moves the reading position; false on failure.
    bool Seek(std::int64_t offset, Origin origin) noexcept;

private:
    struct Handle;
    InputFile(std::unique_ptr<Handle> handle, std::uint64_t size);

    std::unique_ptr<Handle> m_handle;
    std::uint64_t m_size = 0;
};
