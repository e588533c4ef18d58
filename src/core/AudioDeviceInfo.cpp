/*
 * Provides the channel text, lookup by id and hash for device records.
 */
#include "core/AudioDeviceInfo.h"

namespace olbrix {

QString AudioDeviceInfo::channelSummary() const
{
    // Tested first, so a device with no channels at all reads "0 out" rather than "0 in".
    if (inputChannelCount == 0)
        return QString::number(outputChannelCount) + QStringLiteral(" out");
    if (outputChannelCount == 0)
        return QString::number(inputChannelCount) + QStringLiteral(" in");
    return QString::number(inputChannelCount) + QStringLiteral(" in \u00B7 ")
        + QString::number(outputChannelCount) + QStringLiteral(" out");
}

const AudioDeviceInfo* deviceWithID(const QList<AudioDeviceInfo>& devices, std::uint32_t id)
{
    // The result points into the caller's list, so it must not be used after that list is changed
    // or destroyed.
    for (const auto& device : devices)
        if (device.id == id)
            return &device;
    return nullptr;
}

size_t qHash(const AudioDeviceInfo& d, size_t seed) noexcept
{
    // Covers the same fields as the defaulted equality. A field added to the struct should be
    // added here too, or records differing only in it will share a hash.
    return qHashMulti(seed, d.id, d.uid, d.name, d.transport, d.inputChannelCount, d.outputChannelCount,
        d.nominalSampleRate, d.isHidden);
}

} // namespace olbrix
