/*
 * Maps each kind of capture source to its own text key, adding the object or device ID where one
 * kind covers several sources.
 */
#include "ui/tools/CaptureSourceKey.h"

#include "core/Overloaded.h"

namespace olbrix {

QString captureSourceKey(const CaptureController::Source& source)
{
    const auto* kind = std::get_if<SourceKind>(&source);
    // Null when the variant holds something other than a SourceKind.
    if (!kind)
        return QStringLiteral("tone");
    return std::visit(Overloaded {
                          [](const SystemMixSource&) { return QStringLiteral("sys"); },
                          [](const AppSource& a) { return QStringLiteral("app:%1").arg(a.processObjectID); },
                          [](const InputDeviceSource& d) { return QStringLiteral("dev:%1").arg(d.deviceID); },
                      },
        *kind);
}

} // namespace olbrix
