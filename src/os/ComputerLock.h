#pragma once

#include <memory>
#include <optional>
#include <string>

// A lock that one process of the whole computer holds at a time, whatever its user or session (a
// terminal server's sessions share it), released with the process however it ends: a process
// that crashed leaves nothing behind that blocks the next one. Programs the holder starts do not
// hold it.
class ComputerLock {
public:
    enum class Outcome {
        Taken,       // this process holds it now
        HeldByOther, // another process holds it
        Unavailable, // the system could not tell (the reason says why): nothing is held
    };

    // Tries to take the lock of that name: the lock when taken, otherwise nothing, with the
    // outcome and, when the system could not tell, the reason.
    static std::optional<ComputerLock> Take(const std::string& name, Outcome& outcome,
                                            std::string& reason);

    ComputerLock(ComputerLock&&) noexcept;
    ComputerLock& operator=(ComputerLock&&) noexcept;
    ~ComputerLock();

private:
    struct Handle;
    explicit ComputerLock(std::unique_ptr<Handle> handle);

    std::unique_ptr<Handle> m_handle;
};
