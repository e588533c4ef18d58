#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace olbrix {

class CaptureController;
class ViewModel;
struct ChannelSelection;
struct MixShownParts;
struct TivaneCanvasGraph;

// What the inspector's panels read of the canvas and the few things they ask of it. The canvas
// owns it and outlives every panel; `selection` and `graph` are the canvas's own, current after
// each render. Main thread only.
struct TivaneCanvasPanelContext {
    // What there is (applications, devices); the mix is `mix`.
    ViewModel& model;
    const MixShownParts& mix;
    const ChannelSelection& selection;
    const TivaneCanvasGraph& graph;
    // The capture controller the last render read; none before capture is armed anywhere.
    std::function<CaptureController*()> capture;
    std::function<void(const std::optional<QString>& nodeID)> select;
    // Opens the plug-in picker for the destination.
    std::function<void(const QString& destinationID)> requestPlugin;
    std::function<void()> toggleRecord;
    // A node's look changed: the next render reads the looks again.
    std::function<void()> lookChanged;
};

} // namespace olbrix
