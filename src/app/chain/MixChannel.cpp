/*
 * Turns a source into its text id: an app with processObjectID 87 gives "app.87", an input device
 * 87 gives "dev.87", anything else "sys".
 */
#include "app/chain/MixChannel.h"

namespace olbrix {

QString MixChannel::idFor(const SourceKind& kind)
{
    if (const auto* app = std::get_if<AppSource>(&kind))
        return QStringLiteral("app.") + QString::number(app->processObjectID);
    if (const auto* device = std::get_if<InputDeviceSource>(&kind))
        return QStringLiteral("dev.") + QString::number(device->deviceID);
    return QStringLiteral("sys");
}

} // namespace olbrix
