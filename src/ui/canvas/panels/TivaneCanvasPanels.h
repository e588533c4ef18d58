#pragma once

#include "ui/canvas/panels/TivaneCanvasPanelChoice.h"

#include <vector>

namespace olbrix {

class TivaneCanvasPanel;
struct TivaneCanvasPanelContext;

namespace TivaneCanvasPanels {

// The panels a choice shows, top to bottom, without a parent: the look panel for a node, then
// the panel of its kind (or the off-graph panel alone). Main thread only.
std::vector<TivaneCanvasPanel*> make(
    const TivaneCanvasPanelContext& context, const TivaneCanvasPanelChoice& choice);

} // namespace TivaneCanvasPanels

} // namespace olbrix
