/*
 * Turns a job's look into one Portuguese reason and builds the notice text on it. A cancelled job
 * is judged by cancel keywords only. Any other job tries the table of known keywords in its order,
 * then "Filter failed" in the message, then the message itself, then a stopped or paused queue,
 * and last its state. A keyword matches whole, or once an -error, -warning or -report suffix is
 * removed.
 */
#include "printing/JobTroubleText.h"

#include <algorithm>
#include <string_view>

namespace {

struct KnownReason {
    std::string_view keyword; // without its severity suffix
    const char* text;
};

// In the order they are told: what the operator can mend at the printer first.
constexpr KnownReason kKnownReasons[] = {
    {"media-empty", "sem papel"},
    {"media-needed", "sem papel"},
    {"media-jam", "papel atolado"},
    {"door-open", "porta aberta"},
    {"cover-open", "tampa aberta"},
    {"interlock-open", "porta ou tampa aberta"},
    {"toner-empty", "sem toner"},
    {"marker-supply-empty", "sem toner ou tinta"},
    {"marker-ink-empty", "sem tinta"},
    {"offline", "impressora desligada ou inacessível"},
    {"shutdown", "impressora desligada ou inacessível"},
    {"timed-out", "impressora desligada ou inacessível"},
    {"connecting-to-device", "impressora desligada ou inacessível"},
    {"document-format-error", "falha no filtro de impressão"},
    {"document-unprintable-error", "falha no filtro de impressão"},
    {"job-completed-with-errors", "falha no filtro de impressão"},
};

std::string_view WithoutSeverity(std::string_view keyword) {
    for (const std::string_view suffix : {"-error", "-warning", "-report"}) {
        // The keyword must be longer than the suffix, so a bare "-error" stays as it is; only the
        // first matching suffix comes off, e.g. "media-jam-error" becomes "media-jam".
        if (keyword.size() > suffix.size() &&
            keyword.substr(keyword.size() - suffix.size()) == suffix) {
            return keyword.substr(0, keyword.size() - suffix.size());
        }
    }
    return keyword;
}

bool Has(const WatchedJobLook& look, std::string_view keyword) {
    return std::any_of(look.reasons.begin(), look.reasons.end(), [&](const std::string& reason) {
        // The exact match finds keywords that themselves end in a suffix, such as
        // document-format-error, which stripping would turn into "document-format".
        return reason == keyword || WithoutSeverity(reason) == keyword;
    });
}

// One line: control characters as spaces, the ends trimmed.
std::string OneLine(const std::string& text) {
    std::string line;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Tabs, newlines and DEL become spaces; bytes 0x80 and above are kept, so UTF-8 text
        // survives.
        line += (byte < 0x20 || byte == 0x7F) ? ' ' : c;
    }
    const auto first = line.find_first_not_of(' ');
    if (first == std::string::npos) {
        return {};
    }
    // A non-space exists here, so find_last_not_of finds one; e.g. "\tok \n" becomes " ok  " and
    // then "ok".
    return line.substr(first, line.find_last_not_of(' ') - first + 1);
}

const char* StateText(WatchedJobState state) {
    switch (state) {
    case WatchedJobState::Held:
        return "retido na fila de impressão";
    case WatchedJobState::Aborted:
        return "interrompido pelo sistema de impressão";
    // Any other state reads as stopped in the queue.
    default:
        return "parado na fila de impressão";
    }
}

std::string Duration(std::chrono::milliseconds span) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(span).count();
    // Exactly 60 seconds is said in words, and other whole minutes as a count: 120000 ms gives "2
    // minutos", while 90000 ms gives "90 segundos". A span under one second truncates to 0 and
    // reads "0 minutos".
    if (seconds == 60) {
        return "um minuto";
    }
    if (seconds % 60 == 0) {
        return std::to_string(seconds / 60) + " minutos";
    }
    return std::to_string(seconds) + (seconds == 1 ? " segundo" : " segundos");
}

} // namespace

std::string JobTroubleReason(const WatchedJobLook& look) {
    // Worked out before the cancel test because the plain cancelled text appends it in
    // parentheses.
    std::string words = OneLine(look.message);
    // Who cancelled it, where the print system says; its words otherwise (CUPS names neither a
    // cancel at the queue nor one by the printer's back-end).
    if (look.state == WatchedJobState::Cancelled) {
        if (Has(look, "job-canceled-at-device")) {
            return "cancelado na impressora";
        }
        if (Has(look, "job-canceled-by-user") || Has(look, "job-canceled-by-operator")) {
            return "cancelado na fila de impressão";
        }
        return words.empty() ? "cancelado" : "cancelado (" + words + ")";
    }
    // The first entry the look carries wins, so a job that is out of paper and offline reads "sem
    // papel".
    for (const KnownReason& known : kKnownReasons) {
        if (Has(look, known.keyword)) {
            return known.text;
        }
    }
    if (words.find("Filter failed") != std::string::npos) {
        return "falha no filtro de impressão";
    }
    // A non-empty message outranks the printer-stopped and paused keywords.
    if (!words.empty()) {
        return words;
    }
    if (Has(look, "printer-stopped") || Has(look, "paused")) {
        return "fila da impressora parada";
    }
    return StateText(look.state);
}

std::string JobTroubleMessage(const JobTrouble& trouble, std::chrono::milliseconds stuckFor) {
    const std::string reason = JobTroubleReason(trouble.look);
    // stuck picks the text that says for how long; otherwise the printer did not print the job.
    if (trouble.stuck) {
        return "O registro " + trouble.guid + " está parado na impressora " + trouble.printer +
               " há mais de " + Duration(stuckFor) + ": " + reason;
    }
    return "A impressora " + trouble.printer + " não imprimiu o registro " + trouble.guid + ": " +
           reason;
}
