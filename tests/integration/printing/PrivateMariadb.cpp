/*
 * Runs a throwaway mariadbd as a child process on a free loopback port, with its data, temporary
 * folder, socket, pid file and log all inside one temporary directory, and kills it when the
 * object goes away. The constructor copies any given certificate into that directory, then calls
 * start up to five times. start spawns the server and polls answers until a socket login works and
 * the database exists. If the child exits during that poll, start takes it as a lost port race and
 * returns false, so the next attempt picks a new port. m_server holds the child's pid, or -1 when
 * there is none.
 */
#include "PrivateMariadb.h"

#include "support/Patience.h"

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <mysql.h>
#include <netinet/in.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Passed to posix_spawn so the server inherits the test's environment.
extern char** environ;

namespace {

constexpr const char* kDatabase = "impressao_remota";

// Returns the first executable mariadbd found in the PATH folders, then in the administrator
// folders.
std::optional<std::filesystem::path> FindServerProgram() {
    std::string folders = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    // An administrator's programs, which a user's PATH may leave out.
    folders += ":/usr/sbin:/usr/local/sbin:/sbin";
    std::size_t at = 0;
    // The bound lets the last field be read. For "/bin:/sbin": at=0, end=4 gives "/bin"; at=5,
    // end=10 gives "/sbin"; at=11 ends the loop.
    while (at <= folders.size()) {
        const std::size_t end = std::min(folders.find(':', at), folders.size());
        const std::filesystem::path candidate =
            std::filesystem::path(folders.substr(at, end - at)) / "mariadbd";
        // An empty PATH field would give a bare relative "mariadbd", so it is skipped rather than
        // looked up in the current directory.
        if (!candidate.parent_path().empty() && ::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        at = end + 1;
    }
    return std::nullopt;
}

// A loopback port nobody listens on now. Another process may take it before the server does;
// the server then fails to start and is started again at another port.
unsigned FreeLoopbackPort() {
    const int socketFd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (socketFd < 0) {
        throw std::runtime_error("socket() failed");
    }
    // The zeroed sin_port makes bind take any free port, and getsockname reads back which one it
    // was.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(socketFd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(socketFd);
        throw std::runtime_error("no free loopback port");
    }
    ::close(socketFd);
    return ntohs(address.sin_port);
}

using Session = std::unique_ptr<MYSQL, decltype(&mysql_close)>;

} // namespace

// The copies are made before start because start points --ssl-cert and --ssl-key at them.
PrivateMariadb::PrivateMariadb(std::optional<Certificate> certificate) {
    if (certificate) {
        const Certificate own = ownCertificate();
        std::filesystem::copy_file(certificate->chain, own.chain);
        std::filesystem::copy_file(certificate->key, own.key);
    }
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (start(certificate.has_value())) {
            return;
        }
    }
    throw std::runtime_error("the private MariaDB did not start; see " +
                             (m_folder.path() / "server.log").string());
}

PrivateMariadb::~PrivateMariadb() {
    stop();
}

std::optional<std::string> PrivateMariadb::Unavailable() {
    if (!FindServerProgram()) {
        return "mariadbd is not installed (dev/install-packages.sh)";
    }
    return std::nullopt;
}

bool PrivateMariadb::start(bool withCertificate) {
    const auto program = FindServerProgram();
    if (!program) {
        throw std::runtime_error("mariadbd is not installed");
    }
    m_port = FreeLoopbackPort();
    // The folder is named after the port, so a retry at a different port gets a new, empty data
    // folder.
    const std::filesystem::path data = m_folder.path() / ("data-" + std::to_string(m_port));
    std::filesystem::create_directories(data);
    // A server starting removes every "#sql" file in its temporary folder: on the shared /tmp it
    // would take away the temporary tables of the shared server's running queries.
    const std::filesystem::path temporary = m_folder.path() / "tmp";
    std::filesystem::create_directories(temporary);
    std::vector<std::string> arguments = {
        program->string(),
        "--no-defaults",
        "--datadir=" + data.string(),
        "--tmpdir=" + temporary.string(),
        "--socket=" + (m_folder.path() / "server.sock").string(),
        "--pid-file=" + (m_folder.path() / "server.pid").string(),
        "--log-error=" + (m_folder.path() / "server.log").string(),
        "--port=" + std::to_string(m_port),
        "--bind-address=127.0.0.1",
        "--skip-grant-tables",
        "--skip-log-bin",
        "--innodb-buffer-pool-size=8M",
    };
    // mariadbd will not run as root without an explicit --user.
    if (::geteuid() == 0) {
        arguments.push_back("--user=root");
    }
    if (withCertificate) {
        arguments.push_back("--ssl-cert=" + ownCertificate().chain.string());
        arguments.push_back("--ssl-key=" + ownCertificate().key.string());
    }
    // These pointers point into the strings of arguments, so arguments must outlive the spawn
    // call.
    std::vector<char*> argv;
    for (auto& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The server's messages go to server.log through --log-error, so its standard streams are not
    // needed.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int failed = ::posix_spawn(&m_server, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
        throw std::runtime_error("mariadbd could not be started");
    }

    // Polls every 20 ms until kPatience has passed.
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!answers()) {
        int status = 0;
        // WNOHANG only reaps a child that has already exited; a live server leaves the loop
        // running.
        if (::waitpid(m_server, &status, WNOHANG) == m_server) {
            m_server = -1; // most likely the port was taken meanwhile
            return false;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            // The destructor does not run when the constructor throws, so the child is killed here
            // first.
            stop();
            throw std::runtime_error("the private MariaDB did not answer in time");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// Connects through the server's socket (no TLS, no login), and makes the database on first use.
bool PrivateMariadb::answers() const {
    Session session(mysql_init(nullptr), mysql_close);
    if (mysql_real_connect(session.get(), "localhost", "root", nullptr, nullptr, 0,
                           Socket().c_str(), 0) == nullptr) {
        return false;
    }
    const std::string create = std::string("CREATE DATABASE IF NOT EXISTS ") + kDatabase;
    // Returns true only once the database exists, so Settings always names a database that is
    // there.
    return mysql_query(session.get(), create.c_str()) == 0;
}

void PrivateMariadb::stop() noexcept {
    // Does nothing when there is no child (-1), so stop can be called again safely after it has
    // run.
    if (m_server > 0) {
        ::kill(m_server, SIGKILL);
        int status = 0;
        ::waitpid(m_server, &status, 0);
        m_server = -1;
    }
}

std::string PrivateMariadb::Socket() const {
    return (m_folder.path() / "server.sock").string();
}

PrivateMariadb::Certificate PrivateMariadb::ownCertificate() const {
    return {m_folder.path() / "certificado.pem", m_folder.path() / "chave.pem"};
}

// Overwrites the files the server was started with, then FLUSH SSL through the socket makes it
// reload them.
void PrivateMariadb::ReplaceCertificate(const Certificate& certificate) {
    const Certificate own = ownCertificate();
    const auto overwrite = std::filesystem::copy_options::overwrite_existing;
    std::filesystem::copy_file(certificate.chain, own.chain, overwrite);
    std::filesystem::copy_file(certificate.key, own.key, overwrite);
    Session session(mysql_init(nullptr), mysql_close);
    if (mysql_real_connect(session.get(), "localhost", "root", nullptr, nullptr, 0,
                           Socket().c_str(), 0) == nullptr ||
        mysql_query(session.get(), "FLUSH SSL") != 0) {
        // mysql_error gives the reason for either the connect or the query failure.
        throw std::runtime_error(std::string("the private MariaDB kept its certificate: ") +
                                 mysql_error(session.get()));
    }
}

// Any user and password work because the server runs with --skip-grant-tables.
ConnectionSettings PrivateMariadb::Settings(DatabaseTls tls, const std::string& caFile) const {
    ConnectionSettings settings;
    settings.host = "127.0.0.1";
    settings.port = m_port;
    settings.database = kDatabase;
    settings.user = "agente";
    settings.password = "qualquer";
    settings.tls = tls;
    settings.caFile = caFile;
    settings.connectTimeout = std::chrono::seconds(10);
    return settings;
}
