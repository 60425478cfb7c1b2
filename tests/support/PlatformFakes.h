#pragma once

#include "common/Notices.h"
#include "common/TrayToolTip.h"
#include "platform/Clock.h"
#include "platform/PrintSystem.h"
#include "platform/ProcessTable.h"
#include "platform/ProgramLauncher.h"
#include "platform/Sleeper.h"
#include "platform/WindowCloser.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

// Stand-ins for the operating system's services, each writing what it was asked to do into one
// shared journal, so a test sees the order of the calls across all of them.
using Journal = std::vector<std::string>;

class RecordingSleeper : public Sleeper {
public:
    explicit RecordingSleeper(Journal& journal) : m_journal(journal) {}
    void Sleep(std::chrono::milliseconds duration) override {
        m_journal.push_back("sleep " + std::to_string(duration.count()));
    }

private:
    Journal& m_journal;
};

// A clock that moves only when the test moves it.
class FakeClock : public Clock {
public:
    TimePoint Now() const override { return m_now; }
    void Advance(std::chrono::milliseconds by) { m_now += by; }

private:
    TimePoint m_now{std::chrono::hours(1)};
};

// Printers by name; an unknown name is refused as the real print system refuses it.
class FakePrintSystem : public PrintSystem {
public:
    explicit FakePrintSystem(Journal& journal) : m_journal(journal) {}
    std::vector<std::string> PrinterNames() const override { return printers; }
    std::string DefaultPrinter() const override { return defaultPrinter; }
    void SetDefaultPrinter(const std::string& name) override {
        if (std::find(printers.begin(), printers.end(), name) == printers.end()) {
            throw PrintSystemError("A impressora \"" + name + "\" não está instalada");
        }
        m_journal.push_back("default " + name);
        defaultPrinter = name;
    }
    // "print DOCUMENT on PRINTER" for a printer named, "... on the default PRINTER" otherwise.
    // Each job gets the next number, from 1.
    SubmittedJob PrintFile(const std::string& documentPath, const std::string& printer) override {
        return print("print ", documentPath, printer);
    }
    SubmittedJob PrintFileUnscaled(const std::string& documentPath,
                                   const std::string& printer) override {
        return print("print unscaled ", documentPath, printer);
    }

    std::vector<std::string> printers{"PDF", "Balcao"};
    std::string defaultPrinter = "PDF";
    std::optional<std::string> refusal;
    int lastJob = 0;

private:
    SubmittedJob print(const char* action, const std::string& documentPath,
                       const std::string& printer) {
        if (refusal) {
            throw PrintSystemError(*refusal);
        }
        const std::string used = printer.empty() ? defaultPrinter : printer;
        m_journal.push_back(action + documentPath + " on " +
                            (printer.empty() ? "the default " + used : used));
        return {used, ++lastJob};
    }

    Journal& m_journal;
};

class RecordingLauncher : public ProgramLauncher {
public:
    explicit RecordingLauncher(Journal& journal) : m_journal(journal) {}
    void Start(const std::string& program, const std::string& parameterLine) override {
        if (failure) {
            throw ProgramLaunchError(*failure);
        }
        if (failuresToCome > 0) {
            --failuresToCome;
            throw ProgramLaunchError("falha de teste ao iniciar " + program);
        }
        m_journal.push_back("start " + program + " " + parameterLine);
        if (onStart) {
            onStart();
        }
    }

    std::optional<std::string> failure;
    int failuresToCome = 0;        // the next starts that fail, one by one
    std::function<void()> onStart; // sees the world as the started program would

private:
    Journal& m_journal;
};

class RecordingWindowCloser : public WindowCloser {
public:
    explicit RecordingWindowCloser(Journal& journal) : m_journal(journal) {}
    bool RequestClose(const std::string& title) override {
        m_journal.push_back("close " + title);
        return windowExists;
    }

    bool windowExists = true;

private:
    Journal& m_journal;
};

// A fixed list of processes; each termination succeeds unless its pid is listed as protected.
class FakeProcessTable : public ProcessTable {
public:
    explicit FakeProcessTable(Journal& journal) : m_journal(journal) {}
    std::optional<std::vector<Entry>> Snapshot() const override {
        if (!available) {
            return std::nullopt;
        }
        return entries;
    }
    bool Terminate(int pid) override {
        m_journal.push_back("terminate " + std::to_string(pid));
        return std::find(protectedPids.begin(), protectedPids.end(), pid) == protectedPids.end();
    }

    std::vector<Entry> entries;
    std::vector<int> protectedPids;
    bool available = true;

private:
    Journal& m_journal;
};

struct Notice {
    std::string caption;
    std::string text;
    bool operator==(const Notice&) const = default;
};

// How GoogleTest shows a notice in a failure.
inline void PrintTo(const Notice& notice, std::ostream* out) {
    *out << "{\"" << notice.caption << "\", \"" << notice.text << "\"}";
}

class RecordingNotices : public Notices {
public:
    RecordingNotices(Journal& journal, std::string name)
        : m_journal(journal), m_name(std::move(name)) {}
    void Show(const std::string& caption, const std::string& text) override {
        shown.push_back({caption, text});
        m_journal.push_back(m_name + " " + caption);
        if (onShow) {
            onShow();
        }
    }

    std::vector<Notice> shown;
    // Runs as the notice is shown, inside the handler that shows it.
    std::function<void()> onShow;

private:
    Journal& m_journal;
    std::string m_name;
};

// Every tooltip the agent gives the tray icon, in order.
class RecordingToolTip : public TrayToolTip {
public:
    void SetToolTip(const std::string& text) override { given.push_back(text); }
    std::vector<std::string> given;
};
