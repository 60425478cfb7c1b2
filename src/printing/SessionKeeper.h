#pragma once

#include "platform/Clock.h"
#include "printing/database/ConnectionSettings.h"

#include <chrono>
#include <memory>

class DatabaseConnection;

// A fraction in [0, 1), drawn afresh each time: how far into its range a pause or a session's
// life falls. Agents draw apart, so that they do not all act in the same second.
class SpreadSource {
public:
    virtual ~SpreadSource() = default;
    virtual double Fraction() = 0;
};

// Fractions from a pseudo-random generator seeded from the system's entropy.
std::unique_ptr<SpreadSource> RandomSpread();

// How long the poll cycle's session with the database lasts. PerPoll: each cycle opens its own
// and closes it at its end. Kept: the session stays open between cycles, so that a poll costs
// the server one indexed read instead of a login and a TLS handshake; it is closed at the end of
// the cycle in which its life (a few minutes, drawn for each session) is over, so that a load
// balancer spreads the agents again and a renewed server certificate is taken up. A kept session
// that is lost (the server restarted, the link broke, a cluster node went away) is opened afresh
// only after a pause drawn up to ten seconds, so that the agents of a restarted server do not all
// log in during the same second.
class SessionKeeper {
public:
    static constexpr std::chrono::seconds kLongestReconnectPause{10};
    static constexpr std::chrono::minutes kShortestLife{5};
    static constexpr std::chrono::minutes kLongestLife{10};

    SessionKeeper(DatabaseSession mode, const Clock& clock,
                  std::unique_ptr<SpreadSource> spread = RandomSpread());

    bool Kept() const noexcept { return m_mode == DatabaseSession::Kept; }

    // Whether a cycle may use the database now: not during the pause after a lost session.
    bool MayConnect() const;

    // The session was lost: it is closed, and the next one waits for the pause.
    void Lost(DatabaseConnection& connection);

    // The cycle is over: the session is closed unless it is kept and its life goes on.
    void EndCycle(DatabaseConnection& connection);

private:
    Clock::TimePoint DrawnAfter(std::chrono::milliseconds shortest,
                                std::chrono::milliseconds longest);

    DatabaseSession m_mode;
    const Clock& m_clock;
    std::unique_ptr<SpreadSource> m_spread;
    Clock::TimePoint m_pauseEnds{};
    // The kept session, by the server's number for it, and when its life is over.
    unsigned long m_session = 0;
    Clock::TimePoint m_lifeEnds{};
};
