#pragma once

#include "platform/hal/EmulatedServer.h"

#include <cstdint>

namespace hal {

/// Devices and applications of the world the running application starts with: built-in speakers (the
/// default output), a USB interface, an HDMI display, Bluetooth headphones, a built-in and a USB
/// microphone, and a few applications, two of them playing recognisable tones. The applications'
/// pids count up from `firstPid`, passing over the running process's own. Main thread.
void buildDefaultWorld(EmulatedServer& server, std::int32_t firstPid = 2101);

} // namespace hal
