// The computer's lock on Linux: a unix socket bound to a name in the abstract namespace, which
// every user of the computer shares and the kernel frees when the socket's last descriptor closes.
#include "os/ComputerLock.h"
#include "os/linux/UniqueFd.h"

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>

struct ComputerLock::Handle {
    UniqueFd socket;
};

std::optional<ComputerLock> ComputerLock::Take(const std::string& name, Outcome& outcome,
                                               std::string& reason) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The abstract namespace: a leading NUL, then the name, no file anywhere.
    if (name.empty() || name.size() + 1 > sizeof address.sun_path) {
        outcome = Outcome::Unavailable;
        reason = "nome de trava inválido: " + name;
        return std::nullopt;
    }
    std::memcpy(address.sun_path + 1, name.data(), name.size());
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    // Close-on-exec: a print program the agent starts must not keep the lock after it.
    UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!socket) {
        outcome = Outcome::Unavailable;
        reason = std::strerror(errno);
        return std::nullopt;
    }
    if (::bind(socket.get(), reinterpret_cast<const sockaddr*>(&address), length) != 0) {
        outcome = errno == EADDRINUSE ? Outcome::HeldByOther : Outcome::Unavailable;
        reason = std::strerror(errno);
        return std::nullopt;
    }
    outcome = Outcome::Taken;
    return ComputerLock(std::make_unique<Handle>(Handle{std::move(socket)}));
}

ComputerLock::ComputerLock(std::unique_ptr<Handle> handle) : m_handle(std::move(handle)) {}
ComputerLock::ComputerLock(ComputerLock&&) noexcept = default;
ComputerLock& ComputerLock::operator=(ComputerLock&&) noexcept = default;
ComputerLock::~ComputerLock() = default;
