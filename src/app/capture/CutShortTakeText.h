#pragma once

#include "audio/CaptureRecorder.h"

#include <QString>
#include <vector>

namespace olbrix {

// What the capture's status line says at start of the takes a run left cut short, whose headers
// the start finished. Pure.
QString cutShortTakeText(const std::vector<CaptureRecorder::CutShortTake>& takes);

} // namespace olbrix
