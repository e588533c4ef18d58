#pragma once

#include "platform/hal/PropertyAddress.h"

#include <cstdint>

namespace olbrix {

// This process as the audio server sees it. Its own output is never a source: tapping it into
// its own mix is a feedback loop. Any thread.

std::int32_t ownProcessID();
// False when the server does not list this process.
bool isOwnProcessObject(hal::ObjectID process);

} // namespace olbrix
