#pragma once

#include "platform/dispatch/Queue.h"

#include <functional>

namespace dispatch {

/// Main thread. Runs the main queue (the Qt event loop) until `condition` holds or `timeout` passes on
/// the wall clock; returns whether the condition held. The bounded wait tests use instead of sleeping.
/// The default bound only ends a wait that will never succeed: it leaves room for a loaded two-core
/// machine running a sanitizer build, and a passing test never waits it out.
bool pumpMainUntil(const std::function<bool()>& condition, Duration timeout = std::chrono::seconds(30));

/// Main thread. Runs every block already on the main queue (and what those post in turn), briefly.
void drainMain();

} // namespace dispatch
