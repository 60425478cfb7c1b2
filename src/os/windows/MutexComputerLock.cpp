// The computer's lock on Windows: a mutex in the global namespace, which every session of the
// computer shares and Windows destroys when the last handle to it closes, as a process's handles
// do when it ends however it ends.
#include "os/ComputerLock.h"
#include "os/windows/Wide.h"

#include <windows.h>

struct ComputerLock::Handle {
    explicit Handle(HANDLE owned) : mutex(owned) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() { CloseHandle(mutex); }

    HANDLE mutex;
};

std::optional<ComputerLock> ComputerLock::Take(const std::string& name, Outcome& outcome,
                                               std::string& reason) {
    // Not inheritable (no security attributes): a print program the agent starts must not keep
    // the lock after it. The mutex is never owned; its existence is the lock.
    const std::wstring global = L"Global\\" + WideFromUtf8(name);
    HANDLE mutex = CreateMutexW(nullptr, FALSE, global.c_str());
    const DWORD error = GetLastError();
    if (mutex == nullptr) {
        // Another user's agent made it, and its access list lets only that user open it.
        outcome = error == ERROR_ACCESS_DENIED ? Outcome::HeldByOther : Outcome::Unavailable;
        reason = WindowsErrorText(error);
        return std::nullopt;
    }
    if (error == ERROR_ALREADY_EXISTS) {
        CloseHandle(mutex);
        outcome = Outcome::HeldByOther;
        return std::nullopt;
    }
    outcome = Outcome::Taken;
    return ComputerLock(std::make_unique<Handle>(mutex));
}

ComputerLock::ComputerLock(std::unique_ptr<Handle> handle) : m_handle(std::move(handle)) {}
ComputerLock::ComputerLock(ComputerLock&&) noexcept = default;
ComputerLock& ComputerLock::operator=(ComputerLock&&) noexcept = default;
ComputerLock::~ComputerLock() = default;
