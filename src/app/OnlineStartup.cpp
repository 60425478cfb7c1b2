#include "app/OnlineStartup.h"

#include "common/ApplicationControl.h"
#include "common/CaughtErrorPath.h"
#include "common/MessageBoxes.h"
#include "common/MessageTexts.h"
#include "common/PollTimer.h"
#include "printing/ConnectivityProbe.h"
#include "printing/DatabaseError.h"
#include "printing/MysqlErrors.h"
#include "printing/PrinterRegistry.h"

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
    if (const auto outOfReach = Register()) {
        m_registrationPending = true;
        // Logged, shown once, and the timer enabled: the ticks take it from here.
        CaughtErrorPath(m_timer, m_errorNotices)
            .Follow(texts::kRegistrationPendingCaption, *outOfReach);
        return true;
    }
    m_timer.SetEnabled(true);
    return true;
}

bool OnlineStartup::CompleteRegistration() {
    m_timer.SetEnabled(false);
    // Any failure but the database out of reach leaves here, and ends the attempts.
    m_registrationPending = false;
    m_registrationPending = Register().has_value();
    if (m_registrationPending) {
        m_timer.SetEnabled(true);
    }
    return !m_registrationPending;
}

std::optional<std::string> OnlineStartup::Register() {
    try {
        m_registry.RegistrarImpressoras();
        return std::nullopt;
    } catch (const DatabaseError& error) {
        if (IsOutOfReach(error.code())) {
            return error.what();
        }
        throw;
    }
}
