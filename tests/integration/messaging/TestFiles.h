#pragma once

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

// Writes bytes into a new file, making its folders.
inline void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}
