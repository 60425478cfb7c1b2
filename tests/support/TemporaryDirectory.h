#pragma once

#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>

// A fresh folder under the system's temporary folder, removed with everything in it. Given a name
// (UTF-8), the folder is one of that name inside the fresh one: a working folder whose name holds
// accents, say.
class TemporaryDirectory {
public:
    explicit TemporaryDirectory(std::u8string_view name = {}) {
        // A random name made by this process alone: create_directory fails on one that exists.
        std::random_device random;
        std::uniform_int_distribution<unsigned long long> pick;
        for (int attempt = 0; attempt < 100; ++attempt) {
            const auto candidate = std::filesystem::temp_directory_path() /
                                   ("agent-test-" + std::to_string(pick(random)));
            std::error_code error;
            if (std::filesystem::create_directory(candidate, error)) {
                std::filesystem::permissions(candidate, std::filesystem::perms::owner_all, error);
                m_root = candidate;
                m_path = name.empty() ? candidate : candidate / std::filesystem::path(name);
                std::filesystem::create_directory(m_path);
                return;
            }
        }
        throw std::runtime_error("no temporary folder could be made");
    }
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
    ~TemporaryDirectory() {
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }

    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_root;
    std::filesystem::path m_path;
};

// Makes a folder the process's current directory for the scope's lifetime.
class ScopedCurrentDirectory {
public:
    explicit ScopedCurrentDirectory(const std::filesystem::path& folder)
        : m_previous(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ScopedCurrentDirectory(const ScopedCurrentDirectory&) = delete;
    ScopedCurrentDirectory& operator=(const ScopedCurrentDirectory&) = delete;
    ~ScopedCurrentDirectory() {
        std::error_code ignored;
        std::filesystem::current_path(m_previous, ignored);
    }

private:
    std::filesystem::path m_previous;
};
