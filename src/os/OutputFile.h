#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// A regular file open for writing in binary, as written byte for byte. Closed when it goes; call
// Close to learn whether that worked.
class OutputFile {
public:
    // The reason given for a file that has more than one link.
    static constexpr const char* kHasOtherLinks = "tem mais de um nome (link físico)";

    enum class Access {
        Everyone,  // created readable and writable by all, less what the system withholds
        OwnerOnly, // created readable and writable by its owner alone; an existing file narrowed
    };

    // Opens path for writing as a regular file and empties it: never through a symbolic link (its
    // last component), never blocking on a FIFO or a device, created when missing. An existing
    // file is emptied only once it is known to be a regular file with no other name (a hard link
    // is refused with kHasOtherLinks, and neither file changes). On failure there is no file and
    // reason says why.
    static std::optional<OutputFile> OpenRegular(const std::filesystem::path& path, Access access,
                                                 std::string& reason);

    OutputFile(OutputFile&&) noexcept;
    OutputFile& operator=(OutputFile&&) noexcept;
    ~OutputFile();

    // Writes all of data; false on failure, with the reason in Error().
    bool Write(std::string_view data);
    // Closes now; false when that failed (what was written may be lost), with the reason in
    // Error().
    bool Close();
    const std::string& Error() const noexcept { return m_error; }

private:
    struct Handle;
    explicit OutputFile(std::unique_ptr<Handle> handle);

    std::unique_ptr<Handle> m_handle;
    std::string m_error;
};
