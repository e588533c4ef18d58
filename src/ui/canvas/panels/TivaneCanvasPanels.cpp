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

struct Maker {
    TivaneCanvasView& view;
    TivaneCanvasPanel* operator()(const TivaneCanvasPanelChoice::OffGraph&) const
    {
        return new TivaneCanvasOffGraphPanel(view);
    }
    TivaneCanvasPanel* operator()(const TivaneCanvasPanelChoice::Source& p) const
    {
        return new TivaneCanvasSourcePanel(view, p.channelID);
    }
    TivaneCanvasPanel* operator()(const TivaneCanvasPanelChoice::Bus& p) const
    {
        return new TivaneCanvasBusPanel(view, p.destID);
    }
    TivaneCanvasPanel* operator()(const TivaneCanvasPanelChoice::Rack& p) const
    {
        return new TivaneCanvasRackPanel(view, p.destID);
    }
    TivaneCanvasPanel* operator()(const TivaneCanvasPanelChoice::Plugin& p) const
    {
        return new TivaneCanvasPluginPanel(view, p.destID, p.slotID);
    }
    TivaneCanvasPanel* operator()(const TivaneCanvasPanelChoice::Output& p) const
    {
        return new TivaneCanvasOutputPanel(view, p.uid);
    }
    TivaneCanvasPanel* operator()(const TivaneCanvasPanelChoice::Clock&) const
    {
        return new TivaneCanvasClockPanel(view);
    }
    TivaneCanvasPanel* operator()(const TivaneCanvasPanelChoice::Meter&) const
    {
        return new TivaneCanvasMeterPanel(view);
    }
    TivaneCanvasPanel* operator()(const TivaneCanvasPanelChoice::Recorder&) const
    {
        return new TivaneCanvasRecorderPanel(view);
    }
};

} // namespace

std::vector<TivaneCanvasPanel*> make(TivaneCanvasView& view, const TivaneCanvasPanelChoice& choice)
{
    std::vector<TivaneCanvasPanel*> panels;
    if (choice.look)
        panels.push_back(new TivaneCanvasIdentityPanel(view, choice.look->nodeID, choice.look->defaultGlyph));
    panels.push_back(std::visit(Maker { view }, choice.panel));
    return panels;
}

} // namespace olbrix::TivaneCanvasPanels
