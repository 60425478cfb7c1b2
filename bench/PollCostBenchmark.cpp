// What one empty poll costs the server, against the local MariaDB (dev/mariadb.sh start), for
// five ways of polling measured side by side in one run, in interleaved rounds:
//  - floor:     connect and close, nothing else (the least any poll costs);
//  - no cursor: connect, prepare statement 2, run it without a cursor, close;
//  - cursor:    connect, run statement 2 through its read-only cursor, close (the agent before
//               its pending check);
//  - per poll:  connect, the agent's pending check, close (an empty poll under
//               AGENT_DB_SESSION=PER_POLL);
//  - kept:      the agent's pending check on a session kept open (an empty poll under KEPT, the
//               default; the login is paid once for the run, as once for a session's minutes).
// For each: the server's CPU time per poll (utime + stime of mariadbd from /proc, whose pid
// dev/mariadb.sh keeps), the temporary tables it created per poll (Created_tmp_tables and
// Created_tmp_disk_tables), and the poll's latency, median and 95th percentile.
// With AGENT_BENCH_KEPT_CLEAR=1 a sixth way runs beside them: the pending check on a session
// kept in the clear, so that a kept session's TLS is weighed in the same interleaved run (the
// server must let clients in without TLS meanwhile: require_secure_transport=OFF, as below).
// Run it on an otherwise idle server: the counters are the whole server's. Every poll uses the
// build's TLS mode, or the one AGENT_BENCH_DB_TLS names, and logs in as the agent does (OFF needs
// the server to let clients in without TLS: SET GLOBAL require_secure_transport=OFF through its
// socket, and back ON after).
//   dev/mariadb.sh start && build/dev/bench/poll_cost_benchmark [polls per round]

#include "printing/RemotePrintStore.h"
#include "printing/RemoteStatements.h"
#include "printing/database/LoginGuard.h"
#include "printing/database/SessionTls.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mysql.h>
#include <sstream>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* kCnpj = "00000000000002";
constexpr const char* kComputador = "BENCHMARK-VAZIO";
constexpr int kRounds = 5;

using Session = std::unique_ptr<MYSQL, decltype(&mysql_close)>;

ConnectionSettings BenchSettings() {
    ConnectionSettings settings = ConnectionSettings::FromDeployment();
    if (const char* mode = std::getenv("AGENT_BENCH_DB_TLS"); mode != nullptr) {
        const auto tls = ParseDatabaseTls(mode);
        if (!tls) {
            throw std::runtime_error(std::string("AGENT_BENCH_DB_TLS: no such mode: ") + mode);
        }
        settings.tls = *tls;
    }
    return settings;
}

Session Connect() {
    const ConnectionSettings settings = BenchSettings();
    Session session(mysql_init(nullptr), mysql_close);
    mysql_options(session.get(), MYSQL_SET_CHARSET_NAME, "utf8mb4");
    RequestTls(session.get(), settings);
    GuardLogin(session.get(), settings.tls);
    if (mysql_real_connect(session.get(), settings.host.c_str(), settings.user.c_str(),
                           settings.password.c_str(), settings.database.c_str(), settings.port,
                           nullptr, CLIENT_FOUND_ROWS) == nullptr) {
        throw std::runtime_error(mysql_error(session.get()));
    }
    return session;
}

// The server's CPU time so far, in clock ticks.
long long ServerTicks(pid_t server) {
    std::ifstream stat("/proc/" + std::to_string(server) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The fields after the command name, which is in parentheses and may hold blanks.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    long long utime = 0;
    long long stime = 0;
    for (int index = 3; fields >> field; ++index) {
        if (index == 14) {
            utime = std::stoll(field);
        } else if (index == 15) {
            stime = std::stoll(field);
            break;
        }
    }
    return utime + stime;
}

pid_t ServerPid() {
    std::ifstream file(AGENT_MARIADB_PID_FILE);
    pid_t pid = 0;
    if (!(file >> pid) || pid <= 0) {
        throw std::runtime_error(std::string("no server pid in ") + AGENT_MARIADB_PID_FILE +
                                 " (dev/mariadb.sh start)");
    }
    return pid;
}

// The server's status counters that count temporary tables.
long long TemporaryTables(MYSQL* status, const char* name) {
    const std::string sql = std::string("SHOW GLOBAL STATUS LIKE '") + name + "'";
    if (mysql_real_query(status, sql.data(), sql.size()) != 0) {
        throw std::runtime_error(mysql_error(status));
    }
    std::unique_ptr<MYSQL_RES, decltype(&mysql_free_result)> result(mysql_store_result(status),
                                                                    mysql_free_result);
    MYSQL_ROW row = result ? mysql_fetch_row(result.get()) : nullptr;
    if (row == nullptr) {
        throw std::runtime_error(std::string("no status ") + name);
    }
    return std::stoll(row[1]);
}

void Floor() {
    Connect();
}

void NoCursor() {
    Session session = Connect();
    std::string sql = remote_statements::kBuscaImpressao;
    for (const char* name : {":CNPJ", ":COMPUTADOR"}) {
        sql.replace(sql.find(name), std::string(name).size(), "?");
    }
    std::unique_ptr<MYSQL_STMT, decltype(&mysql_stmt_close)> statement(
        mysql_stmt_init(session.get()), mysql_stmt_close);
    std::string values[2] = {kCnpj, kComputador};
    unsigned long lengths[2] = {values[0].size(), values[1].size()};
    MYSQL_BIND binds[2] = {};
    for (int i = 0; i < 2; ++i) {
        binds[i].buffer_type = MYSQL_TYPE_STRING;
        binds[i].buffer = values[i].data();
        binds[i].buffer_length = lengths[i];
        binds[i].length = &lengths[i];
    }
    if (mysql_stmt_prepare(statement.get(), sql.data(), sql.size()) != 0 ||
        mysql_stmt_bind_param(statement.get(), binds) != 0 ||
        mysql_stmt_execute(statement.get()) != 0 ||
        mysql_stmt_fetch(statement.get()) != MYSQL_NO_DATA) {
        throw std::runtime_error("no-cursor poll: " +
                                 std::string(mysql_stmt_error(statement.get())));
    }
}

void Cursor(RemotePrintStore& store) {
    store.OpenForComputer(store.db_busca_impressao, kCnpj, kComputador);
    if (!store.db_busca_impressao.Eof()) {
        throw std::runtime_error("the empty poll found a job");
    }
    store.db_busca_impressao.Close();
    store.DBConexaoServidorMobile.Close();
}

void PerPoll(RemotePrintStore& store) {
    if (store.HasPendingJobs(kCnpj, kComputador)) {
        throw std::runtime_error("the empty poll found a job");
    }
    store.DBConexaoServidorMobile.Close();
}

void Kept(RemotePrintStore& store) {
    const bool found = store.DBConexaoServidorMobile.Connected()
                           ? store.HasPendingJobsOnOpenSession(kCnpj, kComputador)
                           : store.HasPendingJobs(kCnpj, kComputador);
    if (found) {
        throw std::runtime_error("the empty poll found a job");
    }
}

struct Totals {
    long long ticks = 0;
    long long tmpTables = 0;
    long long tmpDiskTables = 0;
    long long polls = 0;
    std::vector<double> latencies; // ms
};

double Percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1))];
}

} // namespace

int main(int argc, char** argv) {
    try {
        const int polls = argc > 1 ? std::atoi(argv[1]) : 1000;
        const pid_t server = ServerPid();
        const double ticksPerSecond = static_cast<double>(::sysconf(_SC_CLK_TCK));
        Session status = Connect();
        RemotePrintStore store(BenchSettings());
        RemotePrintStore keptStore(BenchSettings());
        ConnectionSettings clear = BenchSettings();
        clear.tls = DatabaseTls::Off;
        RemotePrintStore keptClearStore(clear);
        std::vector<std::pair<std::string, std::function<void()>>> variants = {
            {"floor (connect, close)", Floor},
            {"no cursor (statement 2 plain)", NoCursor},
            {"cursor (statement 2 as before)", [&] { Cursor(store); }},
            {"per poll (pending check)", [&] { PerPoll(store); }},
            {"kept (pending check)", [&] { Kept(keptStore); }},
        };
        if (const char* clearToo = std::getenv("AGENT_BENCH_KEPT_CLEAR");
            clearToo != nullptr && std::string(clearToo) == "1") {
            variants.emplace_back("kept, in the clear", [&] { Kept(keptClearStore); });
        }
        // Reading the counters makes temporary tables of its own: measured once with nothing in
        // between, and taken off every reading.
        auto counters = [&] {
            return std::pair(TemporaryTables(status.get(), "Created_tmp_tables"),
                             TemporaryTables(status.get(), "Created_tmp_disk_tables"));
        };
        const auto first = counters();
        const auto second = counters();
        const long long readingTmp = second.first - first.first;
        const long long readingDisk = second.second - first.second;

        std::map<std::string, Totals> totals;
        for (int round = 0; round < kRounds; ++round) {
            for (const auto& [name, poll] : variants) {
                Totals& total = totals[name];
                const auto before = counters();
                const long long ticksBefore = ServerTicks(server);
                for (int i = 0; i < polls; ++i) {
                    const auto start = std::chrono::steady_clock::now();
                    poll();
                    total.latencies.push_back(std::chrono::duration<double, std::milli>(
                                                  std::chrono::steady_clock::now() - start)
                                                  .count());
                }
                total.ticks += ServerTicks(server) - ticksBefore;
                const auto after = counters();
                total.tmpTables += after.first - before.first - readingTmp;
                total.tmpDiskTables += after.second - before.second - readingDisk;
                total.polls += polls;
            }
        }
        std::printf("%d rounds of %d empty polls per way, interleaved; TLS cipher: %s\n", kRounds,
                    polls,
                    mysql_get_ssl_cipher(status.get()) ? mysql_get_ssl_cipher(status.get())
                                                       : "none (in the clear)");
        std::printf("%-32s %14s %12s %12s %12s %10s\n", "", "server CPU/poll", "tmp tables",
                    "on disk", "median", "p95");
        for (const auto& [name, poll] : variants) {
            const Totals& total = totals[name];
            const double cpuMs = 1000.0 * static_cast<double>(total.ticks) / ticksPerSecond /
                                 static_cast<double>(total.polls);
            std::printf("%-32s %12.3f ms %12.3f %12.3f %9.3f ms %7.3f ms\n", name.c_str(), cpuMs,
                        static_cast<double>(total.tmpTables) / static_cast<double>(total.polls),
                        static_cast<double>(total.tmpDiskTables) / static_cast<double>(total.polls),
                        Percentile(total.latencies, 0.5), Percentile(total.latencies, 0.95));
        }
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "benchmark failed: %s\n", error.what());
        return 1;
    }
}
