/*
 * The working folder is the process's current directory at the time of the call.
 */
#include "platform/WorkingFolder.h"

std::filesystem::path WorkingFolder() {
    return std::filesystem::current_path();
}
