/*
 * Turns the selected node into the inspector's choice of panels, and tells whether two choices can
 * share the widgets already built.
 */
#include "ui/canvas/panels/TivaneCanvasPanelChoice.h"

#include "ui/canvas/graph/TivaneCanvasGraph.h"

namespace olbrix {

TivaneCanvasPanelChoice TivaneCanvasPanelChoice::forNode(
    const TivaneCanvasGraph& graph, const TivaneCanvasNode* node)
{
    if (!node)
        return {};
    const auto* output = std::get_if<TivaneCanvasKind::Output>(&node->kind.value);
    const bool isClock = output && graph.clockUID && *graph.clockUID == output->uid;
    return { Node { node->id, node->glyph, node->kind, isClock } };
}

bool TivaneCanvasPanelChoice::samePanels(const TivaneCanvasPanelChoice& other) const
{
    if (!node || !other.node)
        return !node && !other.node;
    // Glyph and clock state are left out: an output that becomes the clock keeps its panels and
    // learns of it through sync().
    return node->id == other.node->id && node->kind.value.index() == other.node->kind.value.index();
}

} // namespace olbrix
