// Whether following the jobs handed to CUPS changes the poll cycle's timing, against the local
// MariaDB, the CUPS of dev/cups.sh and the probe listener (dev/mariadb.sh start; dev/cups.sh
// start; dev/probe.sh start; eval "$(dev/cups.sh env)"). A tick of the agent is the follow-up's
// tick and then the poll cycle; the cycles here are empty (a company without jobs: the kept
// session's pending check). Three ways, in interleaved rounds, each tick timed on the steady clock:
//  - without follow-up (no job watch, as before);
//  - with follow-up and nothing followed;
//  - with a thousand followed jobs (numbers CUPS never gave, on Impressora_A: the dearest look,
//    one Get-Job-Attributes request per job), looked at every two seconds on the follow-up's own
//    thread.
// The ticks come every 20 ms instead of every second, so that a round sees several looks. It
// prints each way's median, 95th percentile and longest tick, the looks taken and their length,
// and the resident memory that a thousand followed jobs add.

#include "DeploymentValues.h"
#include "ManualTimer.h"
#include "common/Notices.h"
#include "common/PollTimer.h"
#include "common/StopRequest.h"
#include "common/TParametros.h"
#include "platform/Clock.h"
#include "platform/linux/CupsPrintJobWatch.h"
#include "platform/linux/CupsPrintSystem.h"
#include "platform/linux/PosixProgramLauncher.h"
#include "platform/linux/ProcProcessTable.h"
#include "platform/linux/ThreadSleeper.h"
#include "platform/linux/X11WindowCloser.h"
#include "printing/ConnectivityProbe.h"
#include "printing/JobFollowUp.h"
#include "printing/PrintJobPoller.h"
#include "printing/RemotePrintStore.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using Steady = std::chrono::steady_clock;

struct CountingNotices : Notices {
    void Show(const std::string& caption, const std::string& text) override {
        ++count;
        last = caption + ": " + text;
    }
    int count = 0;
    std::string last;
};

// The real watch, timed.
class TimedWatch : public PrintJobWatch {
public:
    bool CanFollow(const WatchedJob& job) const override { return m_watch.CanFollow(job); }
    std::vector<WatchedJobLook> Look(const std::vector<WatchedJob>& jobs) override {
        const auto start = Steady::now();
        auto looks = m_watch.Look(jobs);
        const std::lock_guard lock(m_mutex);
        m_totalMs += std::chrono::duration<double, std::milli>(Steady::now() - start).count();
        ++m_looks;
        return looks;
    }
    int Looks() const {
        const std::lock_guard lock(m_mutex);
        return m_looks;
    }
    double MeanMs() const {
        const std::lock_guard lock(m_mutex);
        return m_looks > 0 ? m_totalMs / m_looks : 0;
    }

private:
    CupsPrintJobWatch m_watch;
    mutable std::mutex m_mutex;
    int m_looks = 0;
    double m_totalMs = 0;
};

long ResidentKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return 0;
}

struct Figures {
    std::vector<double> ticks;
    void Print(const char* name) {
        std::sort(ticks.begin(), ticks.end());
        const auto at = [this](double share) {
            return ticks[std::min(ticks.size() - 1,
                                  static_cast<std::size_t>(share * ticks.size()))];
        };
        std::printf("  %-40s median %.2f ms, p95 %.2f ms, longest %.2f ms (%zu ticks)\n", name,
                    at(0.5), at(0.95), ticks.back(), ticks.size());
    }
};

} // namespace

int main() {
    constexpr int kRounds = 3;
    constexpr int kTicksPerRound = 300;
    constexpr auto kTickEvery = std::chrono::milliseconds(20);
    constexpr int kFollowed = 1000;
    try {
        // The probe listener of dev/probe.sh, as the build names it.
        ConnectivityProbe probe(deployment::kProbeHost, deployment::kProbePort);
        RemotePrintStore store(ConnectionSettings::FromDeployment());
        CupsPrintSystem printSystem;
        if (printSystem.PrinterNames().empty()) {
            throw std::runtime_error("CUPS lists no printer (dev/cups.sh start)");
        }
        PosixProgramLauncher launcher;
        X11WindowCloser windows;
        ProcProcessTable processes;
        ThreadSleeper sleeper;
        SteadyClock clock;
        TParametros parametros{"00000000000061", "BENCHMARK-SEGUIMENTO", "N", "N", "S"};
        ManualTimer timer;
        CountingNotices alerta;
        CountingNotices alertaErro;
        StopRequest stop;
        PrintJobPoller poller(
            parametros, timer, probe, store,
            PrintServices{printSystem, launcher, windows, processes, sleeper, clock, true}, alerta,
            alertaErro, stop);

        TimedWatch idleWatch;
        JobFollowUp idle(idleWatch, clock);
        TimedWatch busyWatch;
        PrintJobFollower::Limits limits;
        limits.findFor = std::chrono::hours(1); // numbers CUPS never gave stay followed
        const long before = ResidentKilobytes();
        JobFollowUp busy(busyWatch, clock, limits);
        for (int i = 0; i < kFollowed; ++i) {
            const std::string guid =
                "{B0000000-0000-4000-8000-" + std::to_string(100000000000 + i) + "}";
            busy.HandedOver(guid, {"Impressora_A", 1000000000 + i, guid + ".pdf"});
        }
        const long followedKilobytes = ResidentKilobytes() - before;

        const JobFollowUp::Report report = [&](const std::string& caption,
                                               const std::string& text) {
            alertaErro.Show(caption, text);
        };
        Figures without;
        Figures empty;
        Figures thousand;
        const auto run = [&](JobFollowUp* followUp, Figures& figures) {
            for (int tick = 0; tick < kTicksPerRound; ++tick) {
                const auto start = Steady::now();
                if (followUp != nullptr) {
                    followUp->Tick(report);
                }
                poller.TimerEnviaMsgTimer();
                figures.ticks.push_back(
                    std::chrono::duration<double, std::milli>(Steady::now() - start).count());
                if (alertaErro.count > 0) {
                    throw std::runtime_error("a tick failed: " + alertaErro.last);
                }
                std::this_thread::sleep_for(kTickEvery);
            }
        };
        poller.TimerEnviaMsgTimer(); // the session opened before the first measure
        for (int round = 0; round < kRounds; ++round) {
            run(nullptr, without);
            run(&idle, empty);
            run(&busy, thousand);
        }
        std::printf("A tick (follow-up, then an empty poll cycle on a kept session), %d rounds of "
                    "%d ticks every %lld ms, interleaved:\n",
                    kRounds, kTicksPerRound, static_cast<long long>(kTickEvery.count()));
        without.Print("without follow-up");
        empty.Print("follow-up, nothing followed");
        thousand.Print("follow-up, 1000 jobs followed");
        std::printf("  looks at 1000 jobs: %d taken, %.0f ms each on the follow-up's thread\n",
                    busyWatch.Looks(), busyWatch.MeanMs());
        std::printf("  resident memory for 1000 followed jobs: %ld KB\n", followedKilobytes);
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "follow-up benchmark: %s\n", error.what());
        return 1;
    }
}
