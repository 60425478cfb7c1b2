/*
 * Runs the online half of start-up: it checks connectivity, publishes the printers through the
 * registry, and drives retries by reprogramming the shared poll timer. Run is called once. While
 * RegistrationPending is true, each tick calls CompleteRegistration, which turns the timer off and
 * tries again. On failure, RetryLater sets the next pause and enables the timer again.
 */
#include "agent/OnlineStartup.h"

#include "common/ApplicationControl.h"
#include "common/CaughtErrorPath.h"
#include "common/ExceptionMessage.h"
#include "common/MessageBoxes.h"
#include "common/MessageTexts.h"
#include "common/PollTimer.h"
#include "printing/ConnectivityProbe.h"
#include "printing/PrinterRegistry.h"

#include <algorithm>

namespace {
constexpr int kOnlineInterval = 1000; // ms between the end of one poll cycle and the next
} // namespace

OnlineStartup::OnlineStartup(const ConnectivityProbe& probe, PrinterRegistry& registry,
                             PollTimer& timer, MessageBoxes& boxes, ApplicationControl& application,
                             Notices& errorNotices)
    : m_probe(probe), m_registry(registry), m_timer(timer), m_boxes(boxes),
      m_application(application), m_errorNotices(errorNotices) {}

bool OnlineStartup::Run() {
    if (!m_probe.TemInternet()) {
        m_boxes.ShowMessage(texts::kNoInternetEnd);
        m_application.Terminate();
        return false;
    }
    m_timer.SetInterval(kOnlineInterval);
    if (const auto failure = Register()) {
        m_registrationPending = true;
        // Run does not enable the timer on this path; RetryLater does, either directly or through
        // CaughtErrorPath.
        RetryLater(*failure);
        return true;
    }
    m_timer.SetEnabled(true);
    return true;
}

bool OnlineStartup::CompleteRegistration() {
    m_timer.SetEnabled(false);
    if (const auto failure = Register()) {
        RetryLater(*failure);
        return false;
    }
    m_registrationPending = false;
    // RetryLater left the interval at the backoff pause, so the online pace is restored here.
    m_timer.SetInterval(kOnlineInterval);
    return true;
}

std::optional<std::string> OnlineStartup::Register() {
    try {
        m_registry.RegistrarImpressoras();
        return std::nullopt;
    } catch (...) {
        // The catch takes every exception, so any failure becomes text and a retry instead of
        // passing to the caller.
        return CurrentExceptionMessage();
    }
}

void OnlineStartup::RetryLater(const std::string& failure) {
    m_timer.SetInterval(m_retryInterval);
    // The pause set now is the one computed by the previous failure, then doubled up to the cap:
    // 1000, 2000, 4000, 8000, 16000, 32000, and 60000 from the sixth failure on.
    m_retryInterval = std::min(2 * m_retryInterval, kLongestRetryInterval);
    // m_failureSaid is empty before the first failure, so the first failure always compares
    // unequal and is said.
    if (failure == m_failureSaid) {
        m_timer.SetEnabled(true);
        return;
    }
    m_failureSaid = failure;
    // Logged, shown, and the timer enabled: the ticks take it from here.
    CaughtErrorPath(m_timer, m_errorNotices).Follow(texts::kRegistrationPendingCaption, failure);
}
