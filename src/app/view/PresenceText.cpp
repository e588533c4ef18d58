#include "app/view/PresenceText.h"

#include "app/chain/MixModel.h"
#include "app/chain/MixStatusText.h"

namespace olbrix::PresenceText {

QString absence(const MixModel& chain, const MixChannel& channel)
{
    return chain.isRunning(channel.id) ? QString() : MixStatusText::absent(channel.kind);
}

bool hasLostOutputs(const MixModel& chain, const QString& destinationID)
{
    const auto destination = chain.destination(destinationID);
    return destination && !destination->outputUIDs.isEmpty() && chain.goesNowhere(destinationID);
}

QString engageLabel(const MixModel& chain)
{
    if (!chain.isEngaged())
        return QStringLiteral("Engage");
    return chain.playsNowhere() ? longestEngageLabel : QStringLiteral("Engaged");
}

} // namespace olbrix::PresenceText
