// What the spooler's status bits make of a job, and how a queued job's document name is matched:
// the parts of the Windows job watch that need no queue.
#include "platform/windows/WinPrintJobWatch.h"

#include <gmock/gmock.h>
#include <string>
#include <vector>
#include <windows.h>
// After windows.h, which it needs.
#include <winspool.h>

namespace {

using State = WatchedJobState;
using testing::ElementsAreArray;

// Each case feeds a job's and its printer's status bits to SpoolerLook and checks the state and
// the reason keywords, in the order listed, while the driver's text comes back unchanged as the
// message. The job's bits choose the state: deleted or complete wins over printing, and nothing
// set means waiting. The printer's bits only add reasons, so a jammed printer with its door open
// still leaves a printing job Printing, with two reasons.
TEST(SpoolerLookTest, TellsTheStateAndTheReasonsFromTheStatusBits) {
    struct Case {
        const char* name;
        unsigned long job;
        unsigned long printer;
        State state;
        std::vector<std::string> reasons;
    };
    // "job offline, printer offline" sets an offline bit on both sides and yet expects one
    // "offline-report": a reason is not repeated. A busy printer adds no reason at all.
    const Case cases[] = {
        {"queued", 0, 0, State::Waiting, {}},
        {"spooling", JOB_STATUS_SPOOLING, 0, State::Printing, {}},
        {"printing", JOB_STATUS_PRINTING, 0, State::Printing, {}},
        {"printed", JOB_STATUS_PRINTED, 0, State::Completed, {}},
        {"complete", JOB_STATUS_COMPLETE | JOB_STATUS_PRINTING, 0, State::Completed, {}},
        {"deleted", JOB_STATUS_DELETED | JOB_STATUS_PRINTING, 0, State::Cancelled, {}},
        {"being deleted", JOB_STATUS_DELETING, 0, State::Cancelled, {}},
        {"paused", JOB_STATUS_PAUSED, 0, State::Held, {}},
        {"blocked", JOB_STATUS_BLOCKED_DEVQ, 0, State::Stopped, {"other-error"}},
        {"printing, paper out",
         JOB_STATUS_PRINTING | JOB_STATUS_PAPEROUT,
         0,
         State::Printing,
         {"media-empty-error"}},
        {"job offline, printer offline",
         JOB_STATUS_OFFLINE,
         PRINTER_STATUS_OFFLINE,
         State::Waiting,
         {"offline-report"}},
        {"error and intervention",
         JOB_STATUS_ERROR | JOB_STATUS_USER_INTERVENTION,
         0,
         State::Waiting,
         {"other-error"}},
        {"printer jammed, door open",
         JOB_STATUS_PRINTING,
         PRINTER_STATUS_PAPER_JAM | PRINTER_STATUS_DOOR_OPEN,
         State::Printing,
         {"media-jam-error", "door-open-error"}},
        {"printer out of toner", 0, PRINTER_STATUS_NO_TONER, State::Waiting, {"toner-empty-error"}},
        {"printer paused", 0, PRINTER_STATUS_PAUSED, State::Waiting, {"paused"}},
        {"printer not available",
         0,
         PRINTER_STATUS_NOT_AVAILABLE,
         State::Waiting,
         {"offline-report"}},
        {"printer busy, nothing wrong",
         JOB_STATUS_PRINTING,
         PRINTER_STATUS_BUSY,
         State::Printing,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WatchedJobLook look = SpoolerLook(c.job, c.printer, "texto do driver");
        EXPECT_EQ(look.state, c.state);
        EXPECT_THAT(look.reasons, ElementsAreArray(c.reasons));
        EXPECT_EQ(look.message, "texto do driver");
    }
}

// QueuedDocumentIs compares only the part of the queued name after its last slash or backslash
// with the document's name, without regard to case, as "{a1}.PDF" shows. An extra suffix or prefix
// on that part, a queued name that is no path to the file, an empty queued name or an empty
// document name gives false. An accented wide name matches its UTF-8 document.
TEST(SpoolerLookTest, MatchesTheDocumentByTheLastPartOfItsQueuedName) {
    struct Case {
        const wchar_t* queued;
        const char* document;
        bool same;
    };
    const Case cases[] = {
        {L"{A1}.pdf", "{A1}.pdf", true},
        {L"C:\\Agente\\PDF\\{A1}.pdf", "{A1}.pdf", true},
        {L"C:/Agente/PDF/{a1}.PDF", "{A1}.pdf", true},
        {L"C:\\Fila de impressão\\PDF\\{A1}.pdf", "{A1}.pdf", true},
        {L"C:\\PDF\\{A1}.pdf.bak", "{A1}.pdf", false},
        {L"C:\\PDF\\x{A1}.pdf", "{A1}.pdf", false},
        {L"Microsoft Word - relatório", "{A1}.pdf", false},
        {L"", "{A1}.pdf", false},
        {L"C:\\PDF\\", "", false},
        {L"C:\\PDF\\Ação.pdf", "Ação.pdf", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.document);
        EXPECT_EQ(QueuedDocumentIs(c.queued, c.document), c.same);
    }
}

} // namespace
