/*
 * Checks the Portuguese text made from a WatchedJobLook, which carries a state, a list of reason
 * keywords and the print system's message. JobTroubleReason is checked over a table of looks and
 * the reason each must give; JobTroubleMessage is checked for a job that ended and for one that is
 * stuck, with durations in minutes and in seconds.
 */
#include "printing/JobTroubleText.h"

#include <gtest/gtest.h>

namespace {

using State = WatchedJobState;
using std::chrono::seconds;

// The reason told for what a look says: Portuguese for the common causes, whatever their
// severity suffix, the first of them when there are several; the print system's own words
// otherwise (on one line); what the state says when there are none.
TEST(JobTroubleTextTest, TellsTheReason) {
    struct Case {
        WatchedJobLook look;
        const char* reason;
    };
    // A keyword's severity suffix such as -error, -report or -warning does not change its text. A
    // cancel with processing-to-stop-point gives "cancelado" with the message in brackets, or
    // alone when the message is empty. In a message, CR, LF and tab become spaces and trailing
    // blanks go, so the CRLF leaves two spaces; a message of blanks counts as none, and the
    // state's own text is used.
    const Case cases[] = {
        {{State::Printing, {"media-empty-error"}, "Out of paper"}, "sem papel"},
        {{State::Waiting, {"printer-stopped", "media-needed"}, ""}, "sem papel"},
        {{State::Printing, {"media-jam-error"}, ""}, "papel atolado"},
        {{State::Printing, {"door-open-report"}, ""}, "porta aberta"},
        {{State::Printing, {"cover-open-warning"}, ""}, "tampa aberta"},
        {{State::Printing, {"interlock-open-error"}, ""}, "porta ou tampa aberta"},
        {{State::Printing, {"toner-empty-error"}, ""}, "sem toner"},
        {{State::Printing, {"marker-supply-empty-error"}, ""}, "sem toner ou tinta"},
        {{State::Waiting, {"offline-report"}, ""}, "impressora desligada ou inacessível"},
        {{State::Printing, {"connecting-to-device"}, "Connecting"},
         "impressora desligada ou inacessível"},
        {{State::Waiting, {"shutdown"}, ""}, "impressora desligada ou inacessível"},
        {{State::Printing, {"media-jam-error", "media-empty-error"}, ""}, "sem papel"},
        {{State::Cancelled, {"job-canceled-at-device"}, ""}, "cancelado na impressora"},
        {{State::Cancelled, {"job-canceled-by-user", "media-empty-error"}, ""},
         "cancelado na fila de impressão"},
        {{State::Cancelled, {"job-canceled-by-operator"}, ""}, "cancelado na fila de impressão"},
        {{State::Cancelled, {"processing-to-stop-point"}, "cancelado no painel"},
         "cancelado (cancelado no painel)"},
        {{State::Cancelled, {"processing-to-stop-point", "media-empty-error", "paused"}, ""},
         "cancelado"},
        {{State::Stopped, {"job-completed-with-errors"}, "Unable to write print data"},
         "falha no filtro de impressão"},
        {{State::Aborted, {"document-format-error"}, ""}, "falha no filtro de impressão"},
        {{State::Stopped, {}, "Filter failed"}, "falha no filtro de impressão"},
        {{State::Aborted, {"processing-to-stop-point"}, "falha de teste\r\nna impressora\t"},
         "falha de teste  na impressora"},
        {{State::Waiting, {"printer-stopped", "paused"}, ""}, "fila da impressora parada"},
        {{State::Held, {"job-hold-until-specified"}, ""}, "retido na fila de impressão"},
        {{State::Aborted, {}, ""}, "interrompido pelo sistema de impressão"},
        {{State::Stopped, {}, "  "}, "parado na fila de impressão"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        EXPECT_EQ(JobTroubleReason(c.look), c.reason);
    }
}

// The notice names the printer, the job's GUID and the reason; a stuck job's, for how long.
TEST(JobTroubleTextTest, NamesPrinterGuidAndReason) {
    // The fields are the GUID, the printer, whether the job is stuck rather than ended, and the
    // look.
    const JobTrouble ended{"{5A}", "Balcão", false, {State::Aborted, {}, "falha"}};
    EXPECT_EQ(JobTroubleMessage(ended, seconds(60)),
              "A impressora Balcão não imprimiu o registro {5A}: falha");
    const JobTrouble stuck{"{5B}", "Caixa", true, {State::Printing, {"media-empty-error"}, ""}};
    // The stuck text states the duration: 60 seconds reads as one minute, 180 as 3 minutes, and 2
    // as 2 seconds.
    EXPECT_EQ(JobTroubleMessage(stuck, seconds(60)),
              "O registro {5B} está parado na impressora Caixa há mais de um minuto: sem papel");
    EXPECT_EQ(JobTroubleMessage(stuck, seconds(180)),
              "O registro {5B} está parado na impressora Caixa há mais de 3 minutos: sem papel");
    EXPECT_EQ(JobTroubleMessage(stuck, seconds(2)),
              "O registro {5B} está parado na impressora Caixa há mais de 2 segundos: sem papel");
}

} // namespace
