/*
 * Carries a caught failure to the error log, the poll timer and the error notices, and lets
 * nothing escape. Follow and Report both try the log first and hand any failure to write it on as
 * text; only Follow re-enables the timer before the notices are shown.
 */
#include "common/CaughtErrorPath.h"

#include "common/ControlCharacters.h"
#include "common/ErrorLog.h"
#include "common/MessageTexts.h"

#include <cstdio>

CaughtErrorPath::CaughtErrorPath(PollTimer& timer, Notices& errorNotices)
    : m_timer(timer), m_errorNotices(errorNotices) {}

void CaughtErrorPath::Follow(const std::string& caption, const std::string& message) noexcept {
    // A failure to write the log comes back as text rather than being raised, so the timer and the
    // notices below still run.
    const std::string logFailure = TryToLog(message);
    m_timer.SetEnabled(true);
    ShowNotices(caption, message, logFailure);
}

void CaughtErrorPath::Report(const std::string& caption, const std::string& message) noexcept {
    ShowNotices(caption, message, TryToLog(message));
}

std::string CaughtErrorPath::TryToLog(const std::string& message) noexcept {
    try {
        RegistrarErro(message);
        return {};
    } catch (...) {
        return CurrentExceptionMessage();
    }
}

void CaughtErrorPath::ShowNotices(const std::string& caption, const std::string& message,
                                  const std::string& logFailure) noexcept {
    try {
        m_errorNotices.Show(caption, message);
        if (!logFailure.empty()) {
            m_errorNotices.Show(texts::kErrorLogFailedCaption, logFailure);
        }
    } catch (...) {
        // Nothing may leave a handler; the console is the last place left to tell.
        const std::string line =
            WithoutControlCharacters(caption + ": " + message, LineBreaks::Blanked);
        std::fprintf(stderr, "%s\n", line.c_str());
    }
}
