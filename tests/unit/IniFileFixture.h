#pragma once

#include "common/IniFile.h"
#include "common/Utf8Path.h"
#include "support/FileContent.h"
#include "support/TemporaryDirectory.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <string_view>
#include <system_error>

// A fresh folder per test, removed afterwards, with helpers to put and inspect files in it.
// Shared by the portable cases and the POSIX-only ones, which form one test suite.
class IniFileTest : public ::testing::Test {
protected:
    void TearDown() override {
        // Tests may leave read-only folders behind; give them back to the owner so the folder
        // can be removed.
        std::error_code error;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(m_dir, error)) {
            if (entry.is_directory(error) && !entry.is_symlink(error)) {
                std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                             std::filesystem::perm_options::add, error);
            }
        }
    }

    std::filesystem::path Put(const std::filesystem::path& file, const std::string& content) const {
        const std::filesystem::path path = m_dir / file;
        std::ofstream out(path, std::ios::binary);
        out << content;
        out.close();
        EXPECT_TRUE(out) << "cannot prepare " << path;
        return path;
    }

    static std::string Contents(const std::filesystem::path& file) { return ReadFileBytes(file); }

    static std::set<std::string> Names(const std::filesystem::path& folder) {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            names.insert(Utf8FromPath(entry.path().filename()));
        }
        return names;
    }

    TemporaryDirectory m_folder;
    const std::filesystem::path m_dir = m_folder.path();
};

// The message of the IniFileError a write raises, or "written".
inline std::string TryWrite(IniFile& ini, std::string_view section, std::string_view key,
                            std::string_view value) {
    try {
        ini.WriteString(section, key, value);
    } catch (const IniFileError& error) {
        return error.what();
    }
    return "written";
}

// What a failed write says: the file's name, in UTF-8 as the agent's texts are.
inline std::string Expected(const std::filesystem::path& path) {
    return "Unable to write to " + Utf8FromPath(path);
}
