// Measures the remote print store against the local MariaDB (dev/mariadb.sh start):
//  - the time of one empty poll: connect, run the pending-jobs SELECT matching nothing, close;
//  - the peak resident memory of walking the pending jobs and writing each document to a file,
//    for one job of 10 MB and for a queue of 20 such jobs.
// Each walk runs in a fresh process (this program started again with "walk N"), so its peak is
// its own.

#include "printing/RemotePrintStore.h"
#include "printing/database/LoginGuard.h"
#include "printing/database/SessionTls.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mysql.h>
#include <numeric>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* kCnpj = "00000000000001";
constexpr const char* kComputador = "BENCHMARK";
// 10 << 20 is 10 × 1,048,576 = 10,485,760 bytes per document.
constexpr std::size_t kDocumentSize = std::size_t{10} << 20;

// Reads the kernel's high-water mark of resident memory for this process, in KiB. The VmHWM line
// looks like "VmHWM:    12345 kB": the offset 6 skips the label, and strtol skips the spaces and
// stops at " kB". It returns -1 when no such line is found.
long PeakResidentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::strtol(line.c_str() + 6, nullptr, 10);
        }
    }
    return -1;
}

// The server side: places the jobs, and removes them afterwards.
class Jobs {
public:
    // The handle is closed by its deleter even when the constructor throws on a failed connect.
    Jobs() : m_session(mysql_init(nullptr), mysql_close) {
        const ConnectionSettings settings = ConnectionSettings::FromDeployment();
        RequestTls(m_session.get(), settings);
        GuardLogin(m_session.get(), settings.tls);
        if (mysql_real_connect(m_session.get(), settings.host.c_str(), settings.user.c_str(),
                               settings.password.c_str(), settings.database.c_str(), settings.port,
                               nullptr, 0) == nullptr) {
            throw std::runtime_error(mysql_error(m_session.get()));
        }
        // Removes rows left behind by an earlier run that ended before the destructor ran, so the
        // polls start on an empty queue.
        clear();
    }
    // The destructor can't throw, because clear ignores the query's result.
    ~Jobs() { clear(); }

    // Replaces the benchmark's rows rather than adding to them. So add(1) followed by add(20)
    // leaves 20 rows, not 21.
    void add(int count) {
        clear();
        std::string document(kDocumentSize, '\0');
        for (std::size_t i = 0; i < document.size(); ++i) {
            // Fills the document with a pattern that varies byte by byte, keeping the low 8 bits
            // of each value, so the 10 MB are not all one byte.
            document[i] = static_cast<char>(i * 31 + i / 4096);
        }
        std::unique_ptr<MYSQL_STMT, decltype(&mysql_stmt_close)> insert(
            mysql_stmt_init(m_session.get()), mysql_stmt_close);
        const std::string sql = "INSERT INTO impressoes_remotas (GUID, CNPJ, COMPUTADOR, "
                                "IMPRESSORA, ARQUIVO, IMPRIMIR) VALUES (?, ?, ?, 'PDF', ?, 'S')";
        if (mysql_stmt_prepare(insert.get(), sql.data(), sql.size()) != 0) {
            throw std::runtime_error(mysql_stmt_error(insert.get()));
        }
        for (int n = 0; n < count; ++n) {
            // Gives each row a distinct GUID, "{BENCHMARK-0}" to "{BENCHMARK-19}". Walk names each
            // file after it, so no file overwrites another.
            std::string guid = "{BENCHMARK-" + std::to_string(n) + "}";
            std::string cnpj = kCnpj;
            std::string computador = kComputador;
            // Zero-initialised, so every bind field not set below (is_null and the rest) is null
            // or zero.
            MYSQL_BIND binds[4] = {};
            std::string* texts[3] = {&guid, &cnpj, &computador};
            // The binds point into this array and into the strings, so all of them must stay alive
            // until mysql_stmt_execute returns.
            unsigned long lengths[4];
            for (int i = 0; i < 3; ++i) {
                lengths[i] = texts[i]->size();
                binds[i].buffer_type = MYSQL_TYPE_STRING;
                binds[i].buffer = texts[i]->data();
                binds[i].buffer_length = lengths[i];
                binds[i].length = &lengths[i];
            }
            lengths[3] = document.size();
            // The whole document is sent in one execute, so the server must accept a packet of
            // more than 10 MB.
            binds[3].buffer_type = MYSQL_TYPE_LONG_BLOB;
            binds[3].buffer = document.data();
            binds[3].buffer_length = lengths[3];
            binds[3].length = &lengths[3];
            // Parameters are bound again on each pass because the guid string is a new buffer on
            // each iteration.
            if (mysql_stmt_bind_param(insert.get(), binds) != 0 ||
                mysql_stmt_execute(insert.get()) != 0) {
                throw std::runtime_error(mysql_stmt_error(insert.get()));
            }
        }
    }

    void clear() {
        const std::string sql =
            std::string("DELETE FROM impressoes_remotas WHERE CNPJ='") + kCnpj + "'";
        // Its result is ignored: a failed delete leaves the rows in place without raising
        // anything.
        mysql_real_query(m_session.get(), sql.data(), sql.size());
    }

private:
    std::unique_ptr<MYSQL, decltype(&mysql_close)> m_session;
};

// One poll's walk as the poller does it, without printing: each document to its file.
int Walk() {
    // The folder is named after the process id, so walks in different processes never share files.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("agent-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    RemotePrintStore store;
    auto& query = store.db_busca_impressao;
    store.DBConexaoServidorMobile.Open();
    // Follows the same order as the timed poll in main: close, set both parameters, open.
    query.Close();
    query.ParamByName("CNPJ") = kCnpj;
    query.ParamByName("COMPUTADOR") = kComputador;
    query.Open();
    int jobs = 0;
    // With an empty queue, Eof is true right after Open and jobs stays 0.
    for (; !query.Eof(); query.Next()) {
        query.FieldByName("ARQUIVO").SaveToFile(folder /
                                                (query.FieldByName("GUID").AsString() + ".pdf"));
        ++jobs;
    }
    query.Close();
    store.DBConexaoServidorMobile.Close();
    std::filesystem::remove_all(folder);
    // Prints "jobs peakKiB" on one line. WalkInFreshProcess parses this with "%d %ld". The peak is
    // read last, so it covers the whole walk.
    std::printf("%d %ld\n", jobs, PeakResidentKiB());
    return 0;
}

// For comparison: the same SELECT read the plain way, the whole result buffered in the client
// before the first row is seen (what the agent avoids).
int WalkBuffered() {
    const ConnectionSettings settings = ConnectionSettings::FromDeployment();
    std::unique_ptr<MYSQL, decltype(&mysql_close)> session(mysql_init(nullptr), mysql_close);
    RequestTls(session.get(), settings);
    GuardLogin(session.get(), settings.tls);
    if (mysql_real_connect(session.get(), settings.host.c_str(), settings.user.c_str(),
                           settings.password.c_str(), settings.database.c_str(), settings.port,
                           nullptr, 0) == nullptr) {
        throw std::runtime_error(mysql_error(session.get()));
    }
    // Uses the same filter as the store's query, but with the constants pasted into the text.
    const std::string sql = std::string("SELECT * FROM impressoes_remotas WHERE CNPJ='") + kCnpj +
                            "' AND COMPUTADOR='" + kComputador + "' AND IMPRIMIR='S'";
    if (mysql_real_query(session.get(), sql.data(), sql.size()) != 0) {
        throw std::runtime_error(mysql_error(session.get()));
    }
    std::unique_ptr<MYSQL_RES, decltype(&mysql_free_result)> result(
        mysql_store_result(session.get()), mysql_free_result);
    int jobs = 0;
    // Rows are only counted, not written, so the peak reflects the buffering alone.
    while (result && mysql_fetch_row(result.get()) != nullptr) {
        ++jobs;
    }
    std::printf("%d %ld\n", jobs, PeakResidentKiB());
    return 0;
}

// Runs this program's walk in a fresh process and reads back its job count and peak memory.
std::pair<int, long> WalkInFreshProcess(const char* mode) {
    // The child writes its result line into the pipe, and the parent reads it from the other end.
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) {
        throw std::runtime_error("pipe");
    }
    const pid_t child = ::fork();
    // The child makes the pipe its standard output and starts this same executable with mode as
    // its only argument, which main dispatches on. If execv fails, it exits with 127.
    if (child == 0) {
        ::dup2(pipeEnds[1], STDOUT_FILENO);
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        char self[] = "/proc/self/exe";
        // The mode is copied because execv takes non-const char pointers.
        std::string walk = mode;
        char* arguments[] = {self, walk.data(), nullptr};
        ::execv(self, arguments);
        ::_exit(127);
    }
    ::close(pipeEnds[1]);
    char buffer[128] = {};
    // A single read of at most 127 bytes. The zeroed buffer keeps the text NUL-terminated for
    // sscanf. The parent closes its write end first, so a child that dies without writing gives
    // end-of-file instead of a hang.
    const ssize_t size = ::read(pipeEnds[0], buffer, sizeof buffer - 1);
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    int jobs = -1;
    long peak = -1;
    // Any failure throws: no output, a line that does not parse, or a nonzero wait status (an exit
    // code other than 0 or a signal).
    if (size <= 0 || std::sscanf(buffer, "%d %ld", &jobs, &peak) != 2 || status != 0) {
        throw std::runtime_error("the walk failed");
    }
    return {jobs, peak};
}

} // namespace

int main(int argc, char** argv) {
    try {
        // The mode arguments are passed only by WalkInFreshProcess to its child.
        if (argc > 1 && std::string(argv[1]) == "walk") {
            return Walk();
        }
        if (argc > 1 && std::string(argv[1]) == "walk-buffered") {
            return WalkBuffered();
        }
        // Constructing Jobs empties the benchmark's rows, so every timed poll must find nothing.
        // Its destructor removes the inserted jobs when main ends.
        Jobs jobs;

        constexpr int kPolls = 200;
        std::vector<double> times;
        RemotePrintStore store;
        for (int i = 0; i < kPolls; ++i) {
            const auto start = std::chrono::steady_clock::now();
            store.DBConexaoServidorMobile.Open();
            store.db_busca_impressao.Close();
            store.db_busca_impressao.ParamByName("CNPJ") = kCnpj;
            store.db_busca_impressao.ParamByName("COMPUTADOR") = kComputador;
            store.db_busca_impressao.Open();
            if (!store.db_busca_impressao.Eof()) {
                throw std::runtime_error("the empty poll found a job");
            }
            store.db_busca_impressao.Close();
            store.DBConexaoServidorMobile.Close();
            times.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count());
        }
        // Sorting gives the median at times[100] (the upper of the two middle values of 200) and
        // the slowest at the back.
        std::sort(times.begin(), times.end());
        const double mean = std::accumulate(times.begin(), times.end(), 0.0) / kPolls;
        std::printf("empty poll (connect, select, close), %d runs: median %.2f ms, mean %.2f ms, "
                    "slowest %.2f ms\n",
                    kPolls, times[kPolls / 2], mean, times.back());

        // The empty-queue walk is the baseline against which the peaks for 1 and 20 jobs are
        // compared.
        const auto [none, idle] = WalkInFreshProcess("walk");
        std::printf("peak resident memory, empty queue:       %7ld KiB (%d jobs)\n", idle, none);
        for (int count : {1, 20}) {
            // add clears first, so each walk sees exactly count jobs.
            jobs.add(count);
            const auto [walked, peak] = WalkInFreshProcess("walk");
            std::printf("peak resident memory, %2d jobs of 10 MB: %7ld KiB (%d jobs walked)\n",
                        count, peak, walked);
            const auto [read, buffered] = WalkInFreshProcess("walk-buffered");
            std::printf("  for comparison, whole result buffered: %7ld KiB (%d jobs read)\n",
                        buffered, read);
        }
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "benchmark failed: %s\n", error.what());
        return 1;
    }
}
