#pragma once

#include <cstdlib>
#include <optional>
#include <string>

// Sets or clears an environment variable for the scope's lifetime.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const std::optional<std::string>& value) : m_name(name) {
        if (const char* previous = std::getenv(name)) {
            m_previous = previous;
        }
        Set(value);
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
    ~ScopedEnvironment() { Set(m_previous); }

private:
    void Set(const std::optional<std::string>& value) {
#ifdef _WIN32
        // Windows has no empty variables: an empty value removes it, as an unset one does.
        ::_putenv_s(m_name, value ? value->c_str() : "");
#else
        if (value) {
            ::setenv(m_name, value->c_str(), 1);
        } else {
            ::unsetenv(m_name);
        }
#endif
    }

    const char* m_name;
    std::optional<std::string> m_previous;
};
