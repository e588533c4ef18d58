#pragma once

#include "ui/canvas/graph/TivaneCanvasSnapshot.h"

namespace olbrix {

class CaptureController;
class DeviceInventory;
class MasterChainController;

// Copies what the graph is built from out of the controllers and the device inventory as last
// published (the mix controller does not watch devices: an unplugged output stays among its
// outputs, and only the inventory says it is gone). Reads only. Main thread only.
TivaneCanvasSnapshot readTivaneCanvasSnapshot(
    MasterChainController& chain, const DeviceInventory& devices, const CaptureController* capture);

} // namespace olbrix
