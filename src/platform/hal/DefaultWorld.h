#pragma once

#include "platform/hal/EmulatedServer.h"

namespace hal {

/// Devices and applications of the world the running application starts with: built-in speakers (the
/// default output), a USB interface, an HDMI display, Bluetooth headphones, a built-in and a USB
/// microphone, and a few applications, two of them playing recognisable tones. Main thread.
void buildDefaultWorld(EmulatedServer& server);

} // namespace hal
