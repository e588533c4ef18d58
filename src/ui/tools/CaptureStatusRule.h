#pragma once

#include <QString>

namespace olbrix {

// Whether the capture controller's status line reports a failure (shown in the error colour)
// rather than progress. Pure.
bool captureStatusIsFailure(const QString& statusLine);

} // namespace olbrix
