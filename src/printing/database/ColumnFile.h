#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string_view>

// Raised when a field's value cannot be written to its file. The query and its connection stay as
// they were: the failure belongs to the file, not to the database.
class FileWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Takes the pieces of a value, in order, to the file.
using PieceWriter = std::function<void(std::string_view piece)>;

// Writes the value that produce hands to its writer to the file, creating it (readable by its
// owner only) or emptying it. The file is never written through a symbolic link, and one that is
// not a regular file (a FIFO, a device) is refused without waiting. A file that cannot be written
// raises FileWriteError naming the file and the reason; that, or any other error out of produce,
// takes the file away, so no partial file stays behind. Gives the number of bytes written.
std::uintmax_t WriteColumnFile(const std::filesystem::path& path,
                               const std::function<void(const PieceWriter&)>& produce);
