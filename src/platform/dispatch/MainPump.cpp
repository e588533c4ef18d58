#include "platform/dispatch/MainPump.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace dispatch {

bool pumpMainUntil(const std::function<bool()>& condition, Duration timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The ticker wakes the loop so that a condition made true by another thread without posting
    // anything is still noticed.
    QTimer ticker;
    ticker.setInterval(1);
    ticker.start();
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return condition();
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

void drainMain()
{
    for (int round = 0; round < 8; ++round)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

} // namespace dispatch
