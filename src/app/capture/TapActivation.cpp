#include "app/capture/TapActivation.h"

#include "app/chain/MixFailure.h"
#include "app/permissions/CapturePermission.h"

namespace olbrix {

std::optional<QString> activateTap(ProcessTapSession& tap, CapturePermission& permission, QStringList& trace)
{
    try {
        tap.activate();
    } catch (const std::exception& error) {
        trace = tap.trace();
        tap.invalidate();
        permission.setStatus(CapturePermission::Status::denied);
        return QStringLiteral("Tap failed: ") + failureDescription(error)
            + QStringLiteral(". If permission was denied, re-enable in system settings.");
    }
    trace = tap.trace();
    permission.setStatus(CapturePermission::Status::authorized);
    return std::nullopt;
}

} // namespace olbrix
