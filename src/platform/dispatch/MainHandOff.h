#pragma once

#include <functional>

namespace dispatch {

// Hands a block to the main thread's Qt event loop, where it runs in posting order with every
// other posted event. Any thread. False (and the block dropped) when there is no
// QCoreApplication.
//
// Qt is not built with ThreadSanitizer, so the locks of its event queue are invisible to it:
// the hand-over tells it that what the posting thread did happens before the block runs.
bool handToMain(std::function<void()> work);

} // namespace dispatch
