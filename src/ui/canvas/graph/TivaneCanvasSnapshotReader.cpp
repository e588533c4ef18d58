#include "ui/canvas/graph/TivaneCanvasSnapshotReader.h"

#include "app/capture/CaptureController.h"
#include "app/chain/MixModel.h"
#include "app/view/MixFigures.h"
#include "app/view/PresenceText.h"

namespace olbrix {

TivaneCanvasSnapshot readTivaneCanvasSnapshot(MixModel& chain, QList<AudioDeviceInfo> devices,
    std::optional<std::uint32_t> defaultOutputID, const CaptureController* capture)
{
    TivaneCanvasSnapshot snapshot;
    snapshot.channels = chain.channels();
    snapshot.destinations = chain.destinations();
    snapshot.isEngaged = chain.isEngaged();
    snapshot.sourcePeaks = chain.sourcePeaks();
    for (const auto& channel : snapshot.channels) {
        if (const QString absence = PresenceText::absence(chain, channel); !absence.isEmpty())
            snapshot.absentSources[channel.id] = absence;
    }
    for (const auto& destination : snapshot.destinations) {
        // A destination has an engine from its first engage on; before that, no latency.
        if (const auto latency = chain.destinationLatencyMs(destination.id))
            snapshot.latencyMs[destination.id] = *latency;
        snapshot.pluginDelayMs[destination.id] = MixFigures::pluginDelayMs(chain, destination.id);
        for (const auto& slot : destination.chain.slotList()) {
            if (const QString warning = chain.insertWarning(slot.id); !warning.isEmpty())
                snapshot.insertWarnings[slot.id] = warning;
        }
        auto& drift = snapshot.driftEnabled[destination.id];
        for (const auto& uid : destination.outputUIDs)
            drift[uid] = chain.isDriftEnabled(uid, destination.id);
    }
    snapshot.devices = std::move(devices);
    snapshot.defaultOutputID = defaultOutputID;
    if (capture)
        snapshot.capture
            = TivaneCanvasSnapshot::Capture { capture->isRecording(), capture->peak(), capture->elapsed() };
    return snapshot;
}

} // namespace olbrix
