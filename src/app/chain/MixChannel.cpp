#include "app/chain/MixChannel.h"

namespace olbrix {

QString MixChannel::idFor(const Kind& kind)
{
    if (const auto* app = std::get_if<App>(&kind))
        return QStringLiteral("app.") + QString::number(app->processObjectID);
    if (const auto* device = std::get_if<InputDevice>(&kind))
        return QStringLiteral("dev.") + QString::number(device->deviceID);
    return QStringLiteral("sys");
}

} // namespace olbrix
