#pragma once

#include "ui/canvas/graph/TivaneCanvasSnapshot.h"

#include <QList>
#include <cstdint>
#include <optional>

namespace olbrix {

class CaptureController;
struct MixShownParts;

// Copies what the graph is built from out of the controllers and the device inventory as last
// published (an unplugged output stays among a destination's chosen outputs; the inventory says it
// is gone). Reads only. Main thread only.
TivaneCanvasSnapshot readTivaneCanvasSnapshot(const MixShownParts& mix, QList<AudioDeviceInfo> devices,
    std::optional<std::uint32_t> defaultOutputID, const CaptureController* capture);

} // namespace olbrix
