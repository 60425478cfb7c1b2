#pragma once

#include <filesystem>

// The full path of the running program (GetModuleFileNameW), whatever its length.
std::filesystem::path RunningProgram();
