/*
 * Shows four read-only facts about the clock above a fixed note. The constructor builds the
 * widgets once; sync collects Main's output UIDs and the default output's UID, has OutputRouting
 * turn them into a route, and rewrites the rows from that route and the canvas's graph. The panel
 * stores none of these figures, so it shows what held at the last sync.
 */
#include "ui/canvas/panels/TivaneCanvasClockPanel.h"

#include "app/chain/MixDestination.h"
#include "app/chain/MixOutputsModel.h"
#include "app/view/FigureText.h"
#include "app/view/ViewModel.h"
#include "core/OutputRouting.h"
#include "ui/canvas/blocks/TivaneCanvasNote.h"
#include "ui/canvas/blocks/TivaneCanvasRows.h"
#include "ui/canvas/graph/TivaneCanvasGraph.h"
#include "ui/canvas/panels/TivaneCanvasPanelContext.h"
#include "ui/canvas/panels/TivaneCanvasPanelParts.h"
#include "ui/canvas/panels/TivaneCanvasPanelText.h"
#include "ui/palettes/TivaneCanvasPalette.h"

#include <QVBoxLayout>

namespace olbrix {

namespace {

} // namespace

TivaneCanvasClockPanel::TivaneCanvasClockPanel(const TivaneCanvasPanelContext& context, QWidget* parent)
    : TivaneCanvasPanel(context, parent)
    , m_facts(new TivaneCanvasRows)
{
    body()->addWidget(m_facts);
    // The master follows a chosen clock master too, so the note names it.
    body()->addWidget(new TivaneCanvasNote(
        QStringLiteral(
            "The master is whichever device the aggregate is built around \u2014 the clock master you "
            "picked, else the system default when it is one of your picks, otherwise the first you chose. "
            "Pick outputs and the clock follows."),
        TivaneCanvasPalette::clock));
}

void TivaneCanvasClockPanel::sync(const TivaneCanvasPanelChoice&)
{
    const auto main = outputs().destination(MixDestination::mainID);
    // Without a Main destination the route is worked out from an empty list, so the rows are still
    // written.
    const QStringList outputs = main ? main->outputUIDs : QStringList();
    std::optional<QString> defaultUID;
    // The model gives the default output as an id, but the routing takes UIDs, so the id is looked
    // up among the current devices. defaultUID stays empty when there is no default or no listed
    // device has its id.
    if (const auto defaultID = canvas().model.defaultOutputID()) {
        for (const AudioDeviceInfo& device : canvas().model.devices())
            if (device.id == *defaultID) {
                defaultUID = device.uid;
                break;
            }
    }
    const OutputRoute route = OutputRouting::route(outputs, defaultUID);
    const TivaneCanvasGraph& graph = canvas().graph;
    // Master and sample rate come from the graph, not from the route above, so they change only
    // when the graph does.
    m_facts->setRows({
        { QStringLiteral("Master"), graph.clockLabel, TivaneCanvasPalette::clock },
        { QStringLiteral("Route"), TivaneCanvasPanelText::routeLabel(route), kKeyGrey },
        { QStringLiteral("Drift compensated"), QString::number(OutputRouting::driftCompensated(route).size()),
            kKeyGrey },
        { QStringLiteral("Sample rate"), FigureText::sampleRate(graph.sampleRate), kKeyGrey },
    });
}

} // namespace olbrix
