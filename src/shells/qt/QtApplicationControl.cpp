#include "shells/qt/QtApplicationControl.h"

#include <QCoreApplication>

void QtApplicationControl::Terminate() {
    m_terminated = true;
    // exit, not quit: Qt 6's quit does nothing before the main loop runs, and a request during
    // start-up must end the box or dialog on screen (exit ends every running loop) and keep any
    // later one from waiting.
    QCoreApplication::exit(0);
}
