#pragma once

#include <QCoreApplication>
#include <QTimer>
#include <chrono>

namespace olbrix::test {

// Runs the application's event loop until something ends it, or after `bound` ends it with
// `timedOut`: a loop that should end and does not fails its test instead of hanging the run. The
// bound goes with the call, so it cannot end a later test's loop.
inline int execBounded(std::chrono::milliseconds bound, int timedOut = 1)
{
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [timedOut] { QCoreApplication::exit(timedOut); });
    timer.start(bound);
    return QCoreApplication::exec();
}

} // namespace olbrix::test
