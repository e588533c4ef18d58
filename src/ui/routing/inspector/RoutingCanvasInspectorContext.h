#pragma once

#include "ui/routing/RoutingCanvasFocus.h"

#include <QString>
#include <functional>
#include <optional>

namespace olbrix {

class ViewModel;
struct MixShownParts;

// What the routing inspector and its pages read of the diagram and the few things they ask of
// it. The diagram owns it and outlives them; `focus` is the diagram's own, current at every
// `focusChanged`. Main thread only.
struct RoutingCanvasInspectorContext {
    // What there is (applications, devices); the mix is `mix`.
    ViewModel& model;
    const MixShownParts& mix;
    const std::optional<RoutingCanvasFocus>& focus;
    // None hides the inspector.
    std::function<void(const std::optional<RoutingCanvasFocus>&)> setFocus;
    // Opens the plug-in picker for the destination.
    std::function<void(const QString& destinationID)> requestPlugin;
};

} // namespace olbrix
