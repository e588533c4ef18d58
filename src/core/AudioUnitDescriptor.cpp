/*
 * Builds the badge, id and note texts for effect descriptors, and hashes them over the fields that
 * equality compares.
 */
#include "core/AudioUnitDescriptor.h"

#include <QHashFunctions>

namespace olbrix {

QString AudioUnitDescriptor::formatBadge() const
{
    // Any format other than LV2 gets the built-in badge.
    return componentFormat == EffectFormat::lv2 ? QStringLiteral("LV2") : QStringLiteral("Built-in");
}

QString AudioUnitDescriptor::componentID(
    std::uint32_t type, std::uint32_t subtype, std::uint32_t manufacturer)
{
    // Each code is padded to eight lower-case hex digits, so ids have a fixed width: 1, 2 and 255
    // give "00000001:00000002:000000ff".
    return QString::asprintf("%08x:%08x:%08x", type, subtype, manufacturer);
}

QString AudioUnitDescriptor::silentSideChainNote()
{
    return QStringLiteral("Side-chain input is silent: the mix routes nothing to it.");
}

size_t qHash(const AudioUnitDescriptor& d, size_t seed) noexcept
{
    return qHashMulti(seed, d.id, d.name, d.manufacturer, d.typeLabel, d.isV3, d.isSandboxSafe,
        d.hasCustomView, d.version, d.componentFormat, d.unavailableReason, d.hasSilentSideChain);
}

} // namespace olbrix
