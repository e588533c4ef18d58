#pragma once

#include "core/AudioTransport.h"

#include <QList>
#include <QString>
#include <cstdint>

namespace olbrix {

// One audio device as the audio server describes it. The device inventory publishes a new
// snapshot only when records differ, so every field takes part in equality.
struct AudioDeviceInfo {
    std::uint32_t id;
    QString uid;
    QString name;
    AudioTransport transport;
    std::int64_t inputChannelCount;
    std::int64_t outputChannelCount;
    double nominalSampleRate;
    bool isHidden;

    bool hasInput() const { return inputChannelCount > 0; }
    bool hasOutput() const { return outputChannelCount > 0; }
    // "2 in · 8 out", "2 in" or "8 out"; a device without channels reads "0 out".
    QString channelSummary() const;

    friend bool operator==(const AudioDeviceInfo&, const AudioDeviceInfo&) = default;
};

size_t qHash(const AudioDeviceInfo& device, size_t seed = 0) noexcept;

// The device in `devices` with this id, whatever its channels (one chosen as an input that lost its
// inputs is still found); none when it has left. Points into `devices`.
const AudioDeviceInfo* deviceWithID(const QList<AudioDeviceInfo>& devices, std::uint32_t id);

} // namespace olbrix
