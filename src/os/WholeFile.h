#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// A small file read and replaced whole, as the settings file is.
struct WholeFile {
    bool exists = false;
    std::string content;
};

// The file as it is now: a missing file gives one that says so; a file that exists but cannot be
// read, or is not a regular file, gives nothing. Never blocks on a FIFO.
std::optional<WholeFile> ReadWholeFile(const std::filesystem::path& file);

// Whether the current user may write to the existing file.
bool MayWrite(const std::filesystem::path& file);

// Why the file cannot be replaced as a regular file of its own: it is a symbolic link (whatever
// it points at), or it exists and is something else than a regular file (a folder, a FIFO, a
// device). Nothing when it is a regular file or does not exist. Opens nothing, never blocks.
std::optional<std::string> NotARegularFile(const std::filesystem::path& file);

enum class ReplaceOutcome { Written, NoTemporaryFile, Failed };

// Writes data to a new file beside target and renames it over target, so readers see either the
// old or the new content, never a mix, and the new content is on disk before the call returns.
// An existing target's owner (where allowed) and permissions pass to the new file. NoTemporaryFile:
// the folder does not let a new file be made there (nothing was changed). Failed: target is as it
// was, no temporary file is left, and reason (when given) says why.
ReplaceOutcome ReplaceFileAtomically(const std::filesystem::path& target, std::string_view data,
                                     std::string* reason = nullptr);

// Empties the existing file and writes data into it, flushed to disk; false on failure.
bool RewriteFileInPlace(const std::filesystem::path& target, std::string_view data);
