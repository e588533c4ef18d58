/*
 * Turns a tap's activation into a permission status, a trace and an optional error text, so the
 * caller handles no exception.
 */
#include "app/capture/TapActivation.h"

#include "app/chain/MixFailure.h"
#include "app/permissions/CapturePermission.h"

namespace olbrix {

std::optional<QString> activateTap(ProcessTapSession& tap, CapturePermission& permission, QStringList& trace)
{
    try {
        tap.activate();
    } catch (const std::exception& error) {
        // The trace is taken before invalidate(), and on both paths, so the caller can show it
        // either way.
        trace = tap.trace();
        tap.invalidate();
        permission.setStatus(CapturePermission::Status::denied);
        return QStringLiteral("Tap failed: ") + failureDescription(error)
            + QStringLiteral(
                ". If capture was denied, allow it with \u201cOpen Capture Permission Settings\u201d.");
    }
    trace = tap.trace();
    permission.setStatus(CapturePermission::Status::authorized);
    return std::nullopt;
}

} // namespace olbrix
