/*
 * std::filesystem::current_path throws filesystem_error when the directory cannot be read.
 */
#include "os/WorkingFolder.h"

std::filesystem::path WorkingFolder() {
    return std::filesystem::current_path();
}
