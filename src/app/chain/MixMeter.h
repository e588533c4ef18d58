#pragma once

#include "audio/ProcessTapSession.h"

namespace olbrix {

// The level a source meter shows for a tap: the peak of the buffer that carries the tap, or the
// loudest buffer when the selection points outside the list; 0 when the tap measured nothing.
// Pure; any thread.
float tapMeterPeak(const ProcessTapSession::IOStats& stats);

} // namespace olbrix
