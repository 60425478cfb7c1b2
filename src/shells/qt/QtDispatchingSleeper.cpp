/*
 * Runs a local event loop until the deadline, then sleeps any time left if the loop ended early; a
 * zero or negative wait returns at once.
 */
#include "shells/qt/QtDispatchingSleeper.h"

#include <QEventLoop>
#include <QTimer>
#include <thread>

void QtDispatchingSleeper::Sleep(std::chrono::milliseconds duration) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + duration;
    if (duration > std::chrono::milliseconds(0)) {
        QEventLoop loop;
        QTimer::singleShot(duration, Qt::PreciseTimer, &loop, &QEventLoop::quit);
        loop.exec();
    }
    const auto left = deadline - Clock::now();
    if (left > Clock::duration::zero()) {
        std::this_thread::sleep_for(left);
    }
}
