/*
 * Launches each program with posix_spawn after refusing a path that is a folder, building argv
 * from the program path followed by the split parameter line. File actions point the child's three
 * standard descriptors at /dev/null and close every other one; spawn attributes clear the signal
 * mask, reset handlers and put the child in a new process group. Each spawned pid goes into
 * m_children, and ReapEnded drops the ones that have ended, without blocking, before each spawn,
 * in Running and in the destructor.
 */
#include "platform/linux/PosixProgramLauncher.h"

#include "platform/linux/WindowsCommandLine.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

namespace {

// Owns a posix_spawn_file_actions_t.
class SpawnFileActions {
public:
    SpawnFileActions() { ::posix_spawn_file_actions_init(&m_actions); }
    SpawnFileActions(const SpawnFileActions&) = delete;
    SpawnFileActions& operator=(const SpawnFileActions&) = delete;
    ~SpawnFileActions() { ::posix_spawn_file_actions_destroy(&m_actions); }
    posix_spawn_file_actions_t* get() { return &m_actions; }

private:
    posix_spawn_file_actions_t m_actions;
};

// Owns a posix_spawnattr_t.
class SpawnAttributes {
public:
    SpawnAttributes() { ::posix_spawnattr_init(&m_attributes); }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;
    ~SpawnAttributes() { ::posix_spawnattr_destroy(&m_attributes); }
    posix_spawnattr_t* get() { return &m_attributes; }

private:
    posix_spawnattr_t m_attributes;
};

// Turns an errno value into the Portuguese reason shown to the user: ENOENT and ENOTDIR share one
// text, EACCES and EPERM another, and any other code falls back to strerror; it always throws.
[[noreturn]] void Fail(const std::string& program, int error) {
    std::string reason;
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        reason = "o programa não existe";
        break;
    case EACCES:
    case EPERM:
        reason = "sem permissão para executá-lo";
        break;
    case ENOEXEC:
        reason = "o arquivo não é um programa executável";
        break;
    default:
        reason = std::strerror(error);
        break;
    }
    throw ProgramLaunchError("Não foi possível iniciar " + program + ": " + reason);
}

// The posix_spawn functions return the error number instead of setting errno, so a nonzero result
// is itself the code handed to Fail.
void Check(const std::string& program, int result) {
    if (result != 0) {
        Fail(program, result);
    }
}

} // namespace

void PosixProgramLauncher::Start(const std::string& program, const std::string& parameterLine) {
    // posix_spawn would run a folder's name into EACCES too; say what it is instead.
    struct stat status {};
    if (::stat(program.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
        throw ProgramLaunchError("Não foi possível iniciar " + program + ": é uma pasta");
    }

    std::vector<std::string> arguments = SplitWindowsCommandLine(parameterLine);
    // argv[0] is the program path exactly as given, and the split parameters follow it in order.
    arguments.insert(arguments.begin(), program);
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (std::string& argument : arguments) {
        // These pointers point into the strings of arguments, which must stay alive and unchanged
        // until posix_spawn has copied them.
        argv.push_back(argument.data());
    }
    // execve needs the argument list to end with a null pointer.
    argv.push_back(nullptr);

    SpawnFileActions actions;
    Check(program, ::posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null",
                                                      O_RDONLY, 0));
    Check(program, ::posix_spawn_file_actions_addopen(actions.get(), STDOUT_FILENO, "/dev/null",
                                                      O_WRONLY, 0));
    // Makes stderr a copy of the /dev/null descriptor opened for stdout, so this step must come
    // after the stdout open.
    Check(program, ::posix_spawn_file_actions_adddup2(actions.get(), STDOUT_FILENO, STDERR_FILENO));
    // Closes every descriptor from 3 upward in the child, so none of the agent's files or sockets
    // reach the started program.
    Check(program, ::posix_spawn_file_actions_addclosefrom_np(actions.get(), STDERR_FILENO + 1));

    SpawnAttributes attributes;
    sigset_t none;
    sigemptyset(&none);
    sigset_t all;
    sigfillset(&all);
    // SIGKILL and SIGSTOP cannot be caught or ignored, so they are left out of the set given to
    // setsigdefault.
    sigdelset(&all, SIGKILL);
    sigdelset(&all, SIGSTOP);
    Check(program, ::posix_spawnattr_setsigmask(attributes.get(), &none));
    Check(program, ::posix_spawnattr_setsigdefault(attributes.get(), &all));
    // A process group of 0 makes the child's own pid its group id.
    Check(program, ::posix_spawnattr_setpgroup(attributes.get(), 0));
    // Each attribute set above applies only when its flag is also set here.
    Check(program, ::posix_spawnattr_setflags(attributes.get(), POSIX_SPAWN_SETSIGMASK |
                                                                    POSIX_SPAWN_SETSIGDEF |
                                                                    POSIX_SPAWN_SETPGROUP));

    // Reaping before the spawn keeps ended children from piling up in m_children between calls to
    // Running.
    ReapEnded();
    m_children.reserve(m_children.size() + 1); // no allocation failure once the child runs
    pid_t pid = 0;
    // posix_spawn does not search PATH, so a bare name resolves against the current directory; the
    // child gets the agent's environment.
    Check(program, ::posix_spawn(&pid, program.c_str(), actions.get(), attributes.get(),
                                 argv.data(), environ));
    m_children.push_back(pid);
}

// Only children that have already ended are reaped; running ones are neither waited for nor
// signalled.
PosixProgramLauncher::~PosixProgramLauncher() {
    ReapEnded();
}

std::size_t PosixProgramLauncher::Running() {
    // Reaping first means a child that has ended is not counted.
    ReapEnded();
    return m_children.size();
}

void PosixProgramLauncher::ReapEnded() {
    std::erase_if(m_children, [](pid_t child) {
        pid_t reaped = 0;
        do {
            // With WNOHANG the call returns 0 while the child runs, so it stays listed; a negative
            // result other than EINTR (for example ECHILD) drops it.
            reaped = ::waitpid(child, nullptr, WNOHANG);
        } while (reaped < 0 && errno == EINTR);
        // Ended and reaped now, or not ours to wait for any more.
        return reaped == child || reaped < 0;
    });
}
