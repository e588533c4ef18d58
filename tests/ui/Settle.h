#pragma once

#include <QApplication>

namespace olbrix::test {

// Lets queued calls and deferred deletions run, `rounds` times over: a layout settles over a few
// rounds of posted requests (a child hidden inside a page). Main thread.
inline void settleEvents(int rounds = 1)
{
    for (int i = 0; i < rounds; ++i) {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace olbrix::test
