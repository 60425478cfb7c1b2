#pragma once

#include <filesystem>

// The process's current directory, the agent's working folder (App.ini, PDF and LOG), whatever
// its length.
std::filesystem::path WorkingFolder();
