/*
 * Builds one device's page and keeps it in step with the mixes. `sync` makes or reuses a switch
 * row for each destination, on when that destination's outputs contain the device's uid. Flipping
 * a row writes new outputs to the model, and the switch moves when a later `sync` reads them back.
 */
#include "ui/routing/inspector/RoutingCanvasDevicePage.h"

#include "app/chain/MixOutputsModel.h"
#include "app/chain/MixShownParts.h"
#include "app/view/FigureText.h"
#include "ui/palettes/RoutingCanvasTint.h"
#include "ui/routing/blocks/RoutingCanvasDetailRows.h"
#include "ui/routing/blocks/RoutingCanvasGroup.h"
#include "ui/routing/blocks/RoutingCanvasRows.h"
#include "ui/routing/blocks/RoutingCanvasToggleRow.h"
#include "ui/routing/inspector/RoutingCanvasInspectorContext.h"
#include "ui/routing/inspector/RoutingCanvasInspectorRules.h"

#include <utility>

namespace olbrix {

namespace Rules = RoutingCanvasInspectorRules;

RoutingCanvasDevicePage::RoutingCanvasDevicePage(
    const RoutingCanvasInspectorContext& context, QString uid, QWidget* parent)
    : RoutingCanvasInspectorPage(parent)
    , m_context(context)
    , m_uid(std::move(uid))
    , m_feedRows(new RoutingCanvasRows)
    , m_details(new RoutingCanvasDetailRows)
{
    auto* fedBy = new RoutingCanvasGroup(QStringLiteral("Fed by"), m_feedRows);
    fedBy->set(
        QStringLiteral("Fed by"), std::nullopt, QStringLiteral("Turn a mix on to send it to this device."));
    addSection(fedBy);
    addSection(new RoutingCanvasGroup(QStringLiteral("Details"), m_details));
}

void RoutingCanvasDevicePage::sync(const AudioDeviceInfo& device)
{
    const MixShownParts& mix = m_context.mix;
    header()->set(
        device.name, Rules::deviceSubtitle(device), QStringLiteral("hifispeaker"), RoutingCanvasTint::device);
    QList<QWidget*> rows;
    QHash<QString, RoutingCanvasToggleRow*> feeds;
    for (const auto& destination : mix.outputs.destinations()) {
        // Rows are kept by destination id, so a renamed or reordered mix reuses its row. Going
        // from A, B to B, C keeps B's row, builds one for C and leaves A's out.
        RoutingCanvasToggleRow* row = m_feeds.value(destination.id);
        if (!row) {
            row = new RoutingCanvasToggleRow;
            const QString id = destination.id;
            connect(row, &RoutingCanvasToggleRow::flipped, this, [this, id] {
                const MixShownParts& c = m_context.mix;
                // The destination is looked up again at the click, since the one in this loop may
                // have changed by then; that is why the id is captured by value.
                c.outputs.setOutputs(Rules::outputToggle(c.outputs.destination(id), m_uid), id);
            });
        }
        row->set(destination.name, Rules::mixRole(destination), destination.outputUIDs.contains(m_uid));
        feeds.insert(destination.id, row);
        rows.append(row);
    }
    // Replaced before `setRows`, which deletes the rows that dropped out, so `feedRow` can't
    // return one of them.
    m_feeds = feeds;
    m_feedRows->setRows(rows);
    m_details->setRows(Rules::deviceDetails(device, FigureText::sampleRate(device.nominalSampleRate),
        Rules::carrying(m_uid, mix.outputs.destinations())));
}

} // namespace olbrix
