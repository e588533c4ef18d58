#include "app/view/PresenceText.h"

#include "app/chain/MasterChainController.h"

namespace olbrix::PresenceText {

QString absence(const MasterChainController& chain, const MixChannel& channel)
{
    if (chain.isRunning(channel.id))
        return {};
    return std::holds_alternative<InputDeviceSource>(channel.kind) ? QStringLiteral("not connected")
                                                                   : QStringLiteral("not running");
}

bool hasLostOutputs(const MasterChainController& chain, const QString& destinationID)
{
    const auto destination = chain.destination(destinationID);
    return destination && !destination->outputUIDs.isEmpty() && chain.goesNowhere(destinationID);
}

} // namespace olbrix::PresenceText
