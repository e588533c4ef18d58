/*
 * Builds the inspector's panels for a choice. With a node it makes the identity panel, then visits
 * the node's kind with Maker, whose overloads pass the ids that kind carries to the matching panel
 * class; without a node the off-graph panel stands alone. The panels are neither synced nor given
 * a parent here, so the caller takes ownership and has to call sync() with the choice.
 */
#include "ui/canvas/panels/TivaneCanvasPanels.h"

#include "ui/canvas/panels/TivaneCanvasBusPanel.h"
#include "ui/canvas/panels/TivaneCanvasClockPanel.h"
#include "ui/canvas/panels/TivaneCanvasIdentityPanel.h"
#include "ui/canvas/panels/TivaneCanvasMeterPanel.h"
#include "ui/canvas/panels/TivaneCanvasOffGraphPanel.h"
#include "ui/canvas/panels/TivaneCanvasOutputPanel.h"
#include "ui/canvas/panels/TivaneCanvasPluginPanel.h"
#include "ui/canvas/panels/TivaneCanvasRackPanel.h"
#include "ui/canvas/panels/TivaneCanvasRecorderPanel.h"
#include "ui/canvas/panels/TivaneCanvasSourcePanel.h"

namespace olbrix::TivaneCanvasPanels {

namespace {

// The panel of a node's kind.
struct Maker {
    // Passed on to each panel, which keeps a reference to it: the context has to outlive the
    // panels, while this visitor lasts only for the visit.
    const TivaneCanvasPanelContext& context;
    // std::visit needs an overload for every alternative, so a kind added without one here does
    // not compile.
    TivaneCanvasPanel* operator()(const TivaneCanvasKind::Source& p) const
    {
        return new TivaneCanvasSourcePanel(context, p.channelID);
    }
    TivaneCanvasPanel* operator()(const TivaneCanvasKind::Bus& p) const
    {
        return new TivaneCanvasBusPanel(context, p.destID);
    }
    TivaneCanvasPanel* operator()(const TivaneCanvasKind::Rack& p) const
    {
        return new TivaneCanvasRackPanel(context, p.destID);
    }
    TivaneCanvasPanel* operator()(const TivaneCanvasKind::Plugin& p) const
    {
        return new TivaneCanvasPluginPanel(context, p.destID, p.slotID);
    }
    TivaneCanvasPanel* operator()(const TivaneCanvasKind::Output& p) const
    {
        return new TivaneCanvasOutputPanel(context, p.uid);
    }
    TivaneCanvasPanel* operator()(const TivaneCanvasKind::Clock&) const
    {
        return new TivaneCanvasClockPanel(context);
    }
    TivaneCanvasPanel* operator()(const TivaneCanvasKind::Meter&) const
    {
        return new TivaneCanvasMeterPanel(context);
    }
    TivaneCanvasPanel* operator()(const TivaneCanvasKind::Recorder&) const
    {
        return new TivaneCanvasRecorderPanel(context);
    }
};

} // namespace

std::vector<TivaneCanvasPanel*> make(
    const TivaneCanvasPanelContext& context, const TivaneCanvasPanelChoice& choice)
{
    if (!choice.node)
        return { new TivaneCanvasOffGraphPanel(context) };
    const TivaneCanvasPanelChoice::Node& node = *choice.node;
    // A braced list is evaluated left to right, so the identity panel is built first and comes
    // first in the result.
    return { new TivaneCanvasIdentityPanel(context, node.id, node.defaultGlyph),
        std::visit(Maker { context }, node.kind.value) };
}

} // namespace olbrix::TivaneCanvasPanels
