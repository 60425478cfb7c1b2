/*
 * Decides at each poll cycle whether the database session stays open. EndCycle closes the session
 * in per-poll mode, or when a kept session's drawn life has run out. Lost closes a broken session
 * and, in kept mode, starts a drawn reconnect pause that MayConnect checks. Times come from the
 * injected Clock and spreads from the injected SpreadSource, so tests can fix both.
 */
#include "printing/SessionKeeper.h"

#include "printing/database/DatabaseConnection.h"

#include <random>

namespace {

class RandomSpreadSource : public SpreadSource {
public:
    double Fraction() override { return m_fraction(m_engine); }

private:
    std::mt19937_64 m_engine{std::random_device{}()};
    std::uniform_real_distribution<double> m_fraction{0.0, 1.0};
};

} // namespace

std::unique_ptr<SpreadSource> RandomSpread() {
    return std::make_unique<RandomSpreadSource>();
}

SessionKeeper::SessionKeeper(DatabaseSession mode, const Clock& clock,
                             std::unique_ptr<SpreadSource> spread)
    : m_mode(mode), m_clock(clock), m_spread(std::move(spread)) {}

bool SessionKeeper::MayConnect() const {
    // m_pauseEnds starts at the clock's zero time and only Lost in kept mode moves it.
    return m_clock.Now() >= m_pauseEnds;
}

void SessionKeeper::Lost(DatabaseConnection& connection) {
    connection.Close();
    m_session = 0;
    if (Kept()) {
        // For example, a fraction of 0.5 gives a pause ending 5000 ms from now.
        m_pauseEnds = DrawnAfter(std::chrono::milliseconds::zero(), kLongestReconnectPause);
    }
}

void SessionKeeper::EndCycle(DatabaseConnection& connection) {
    if (!Kept() || !connection.Connected()) {
        connection.Close();
        m_session = 0;
        return;
    }
    // A session opened during this cycle (the first, or one that replaced a lost one, or one a
    // tray command left) begins its life now.
    if (connection.SessionId() != m_session) {
        m_session = connection.SessionId();
        m_lifeEnds = DrawnAfter(kShortestLife, kLongestLife);
    } else if (m_clock.Now() >= m_lifeEnds) {
        connection.Close();
        m_session = 0;
    }
}

// For example, with shortest at 5 min (300000 ms), longest at 10 min and a fraction of 0.25,
// 300000 ms * 0.25 = 75000 ms, so the result is now plus 375000 ms.
Clock::TimePoint SessionKeeper::DrawnAfter(std::chrono::milliseconds shortest,
                                           std::chrono::milliseconds longest) {
    const double fraction = m_spread->Fraction();
    const auto span = std::chrono::duration<double, std::milli>(longest - shortest);
    return m_clock.Now() + shortest +
           std::chrono::duration_cast<std::chrono::milliseconds>(span * fraction);
}
