/*
 * Fills a plain snapshot from the mix's parts, the device list and, when there is one, the capture
 * controller. Channels and destinations are copied first, because the loops run over those copies
 * and ask the models about each id. Absences, latencies and insert warnings are stored only when
 * there is something to tell, so a missing key means none.
 */
#include "ui/canvas/graph/TivaneCanvasSnapshotReader.h"

#include "app/capture/CaptureController.h"
#include "app/chain/MixFiguresModel.h"
#include "app/chain/MixInsertsModel.h"
#include "app/chain/MixOutputsModel.h"
#include "app/chain/MixRunModel.h"
#include "app/chain/MixShownParts.h"
#include "app/chain/MixSourcesModel.h"
#include "app/view/MixFigures.h"
#include "app/view/PresenceText.h"

namespace olbrix {

TivaneCanvasSnapshot readTivaneCanvasSnapshot(const MixShownParts& mix, QList<AudioDeviceInfo> devices,
    std::optional<std::uint32_t> defaultOutputID, const CaptureController* capture)
{
    TivaneCanvasSnapshot snapshot;
    snapshot.channels = mix.sources.channels();
    snapshot.destinations = mix.outputs.destinations();
    snapshot.isEngaged = mix.run.isEngaged();
    snapshot.sourcePeaks = mix.figures.sourcePeaks();
    for (const auto& channel : snapshot.channels) {
        if (const QString absence = PresenceText::absence(mix.sources, channel); !absence.isEmpty())
            snapshot.absentSources[channel.id] = absence;
    }
    for (const auto& destination : snapshot.destinations) {
        // A destination has an engine from its first engage on; before that, no latency.
        if (const auto latency = mix.figures.destinationLatencyMs(destination.id))
            snapshot.latencyMs[destination.id] = *latency;
        // Unlike the latency, this is stored for every destination, whatever the figure.
        snapshot.pluginDelayMs[destination.id] = MixFigures::pluginDelayMs(mix.figures, destination.id);
        for (const auto& slot : destination.chain.slotList()) {
            if (const QString warning = mix.inserts.insertWarning(slot.id); !warning.isEmpty())
                snapshot.insertWarnings[slot.id] = warning;
        }
        // Taking the reference creates the entry, so a destination without outputs still gets an
        // empty map.
        auto& drift = snapshot.driftEnabled[destination.id];
        for (const auto& uid : destination.outputUIDs)
            drift[uid] = mix.outputs.isDriftEnabled(uid, destination.id);
    }
    snapshot.devices = std::move(devices);
    snapshot.defaultOutputID = defaultOutputID;
    // Without a controller the field stays empty, which is not the same as a capture that is
    // present but not recording.
    if (capture)
        snapshot.capture
            = TivaneCanvasSnapshot::Capture { capture->isRecording(), capture->peak(), capture->elapsed() };
    return snapshot;
}

} // namespace olbrix
