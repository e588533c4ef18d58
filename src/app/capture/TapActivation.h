#pragma once

#include "audio/ProcessTapSession.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace olbrix {

class CapturePermission;

// Activates `tap` and records what that says of capture permission. On failure the tap is
// invalidated and the status line to show is returned. `trace` receives the tap's trace as the
// activation left it. Main thread.
std::optional<QString> activateTap(ProcessTapSession& tap, CapturePermission& permission, QStringList& trace);

} // namespace olbrix
