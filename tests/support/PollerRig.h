#pragma once

#include "common/StopRequest.h"
#include "printing/PrintJobPoller.h"
#include "support/FakePollTimer.h"
#include "support/PlatformFakes.h"

#include <memory>
#include <utility>

// What the print-job poller works with besides its settings, probe and store: the poll timer, the
// operating system's services as recording stand-ins and the two notice columns, all writing into
// one journal, and the agent's request to end. A fixture takes it as a base to have them all as
// its own members.
struct PollerRig {
    // The services as the Windows agent has them: no counterpart of SumatraPDF.exe, no job watch.
    PrintServices Services() {
        return PrintServices{printSystem, launcher, windows, processes, sleeper, clock, false};
    }

    PrintJobPoller MakePoller(const TParametros& parametros, const ConnectivityProbe& probe,
                              RemotePrintStore& store,
                              std::unique_ptr<SpreadSource> spread = RandomSpread()) {
        return PrintJobPoller(parametros, timer, probe, store, Services(), alerta, alertaErro, stop,
                              std::move(spread));
    }
    // The same, for a test that makes pollers one after another.
    std::unique_ptr<PrintJobPoller>
    NewPoller(const TParametros& parametros, const ConnectivityProbe& probe,
              RemotePrintStore& store, std::unique_ptr<SpreadSource> spread = RandomSpread()) {
        return std::unique_ptr<PrintJobPoller>(
            new PrintJobPoller(MakePoller(parametros, probe, store, std::move(spread))));
    }

    Journal journal;
    FakePollTimer timer{journal};
    FakePrintSystem printSystem{journal};
    RecordingLauncher launcher{journal};
    RecordingWindowCloser windows{journal};
    FakeProcessTable processes{journal};
    RecordingSleeper sleeper{journal};
    FakeClock clock;
    RecordingNotices alerta{journal, "alerta"};
    RecordingNotices alertaErro{journal, "alertaErro"};
    // The agent's request to end, which the termination signals set.
    StopRequest stop;
};
