#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

namespace olbrix {

// Main thread only. Replaces `timer` with a fresh repeating timer that calls `tick` on `owner`;
// an earlier timer of the same kind goes first. Tied to no widget, so it keeps firing while a
// menu is open.
template <typename Owner>
void restartRepeatingTimer(QPointer<QTimer>& timer, Owner* owner, int intervalMs, void (Owner::*tick)())
{
    delete timer.data();
    timer = new QTimer(owner);
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(intervalMs);
    QObject::connect(timer, &QTimer::timeout, owner, tick);
    timer->start();
}

} // namespace olbrix
