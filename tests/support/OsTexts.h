#pragma once

// What the operating system says when a file is to be made in a folder that does not exist, as
// the agent's errors pass it on: strerror's text on Linux, FormatMessage's on Windows (in the
// system's language, full stop included; the test machines run Wine in English).
#ifdef _WIN32
inline constexpr const char* kMissingFolderReason = "Path not found.";
#else
inline constexpr const char* kMissingFolderReason = "No such file or directory";
#endif
