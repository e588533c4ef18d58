#pragma once

#include "app/capture/CaptureController.h"

#include <QString>

namespace olbrix {

// A capture source as the text a picker entry carries: "tone", "sys", "app:<id>", "dev:<id>".
QString captureSourceKey(const CaptureController::Source& source);

} // namespace olbrix
