#pragma once

#include "app/chain/MixChannel.h"
#include "app/chain/MixDestination.h"
#include "core/AudioDeviceInfo.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace olbrix {

// Everything the canvas graph is built from, copied out of the controllers and the published
// device inventory at one moment. A plain value, so the graph rules test without controllers.
struct TivaneCanvasSnapshot {
    struct Capture {
        bool isRecording = false;
        float peak = 0;
        double elapsed = 0;
    };

    // The mix controller's state.
    std::vector<MixChannel> channels;
    std::vector<MixDestination> destinations;
    bool isEngaged = false;
    std::map<QString, float> sourcePeaks;
    // Latency in milliseconds of each destination that has an engine.
    std::map<QString, double> latencyMs;
    // Sources whose program is not running or whose input device is unplugged: what they show.
    std::map<QString, QString> absentSources;
    // The delay each destination's inserts report themselves, in milliseconds.
    std::map<QString, double> pluginDelayMs;
    // Inserts something is wrong with (output silenced, loaded bypassed after a run ended): why.
    std::map<QUuid, QString> insertWarnings;
    // Destination id → output UID → drift compensation on, as the mix controller decides it.
    std::map<QString, std::map<QString, bool>> driftEnabled;

    // The device inventory as last published: which devices are present and the default output.
    QList<AudioDeviceInfo> devices;
    std::optional<std::uint32_t> defaultOutputID;

    // The capture controller, when the canvas reads one.
    std::optional<Capture> capture;
};

} // namespace olbrix
