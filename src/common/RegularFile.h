#pragma once

#include "common/UniqueFd.h"

#include <filesystem>
#include <string>
#include <sys/types.h>

// Opens path for writing as a regular file and empties it: never through a symbolic link (its
// last component), never blocking on a FIFO or a device, created with mode (less the umask) when
// missing. An existing file is emptied only once it is known to be a regular file, and with
// ownerOnly it is also made readable and writable by its owner alone. On failure the result is
// empty and reason says why.
UniqueFd OpenRegularFileForWriting(const std::filesystem::path& path, mode_t mode, bool ownerOnly,
                                   std::string& reason);
