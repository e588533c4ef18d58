/*
 * Inspector panel for a destination's whole insert chain: a heading with the insert count and
 * latency, a hint for an empty chain, and a button that asks the canvas for a plug-in. The widgets
 * are built once; each sync() reads the count, the latency and the busy state again and adjusts
 * them in place.
 */
#include "ui/canvas/panels/TivaneCanvasRackPanel.h"

#include "app/chain/MixInsertsModel.h"
#include "app/chain/MixOutputsModel.h"
#include "app/view/FigureText.h"
#include "app/view/MixFigures.h"
#include "ui/canvas/blocks/TivaneCanvasNote.h"
#include "ui/canvas/blocks/TivaneCanvasSectionLabel.h"
#include "ui/canvas/blocks/TivaneCanvasWideButton.h"
#include "ui/canvas/panels/TivaneCanvasPanelContext.h"
#include "ui/canvas/panels/TivaneCanvasPanelParts.h"
#include "ui/canvas/panels/TivaneCanvasPanelText.h"
#include "ui/palettes/TivaneCanvasPalette.h"
#include "ui/widgets/FocusSafety.h"

#include <QLabel>
#include <QVBoxLayout>

namespace olbrix {

TivaneCanvasRackPanel::TivaneCanvasRackPanel(
    const TivaneCanvasPanelContext& context, QString destID, QWidget* parent)
    : TivaneCanvasPanel(context, parent)
    , m_destID(std::move(destID))
    , m_heading(new TivaneCanvasSectionLabel(TivaneCanvasPanelText::rackTitle(0)))
    , m_add(new TivaneCanvasWideButton(QStringLiteral("+ Add plug-in"), TivaneCanvasPalette::insert, true))
{
    QVBoxLayout* rack = TivaneCanvasPanelParts::section(*body(), 8);
    rack->addWidget(m_heading);
    QLabel* empty = TivaneCanvasPanelParts::text(11.5, Tivane::dim);
    empty->setText(QStringLiteral("No plug-ins here. Add any effect plug-in."));
    m_empty = empty;
    rack->addWidget(m_empty);
    rack->addWidget(m_add);
    connect(m_add, &QAbstractButton::clicked, this, [this] { canvas().requestPlugin(m_destID); });
    body()->addWidget(
        new TivaneCanvasNote(QStringLiteral("Unlimited inserts, top to bottom. Serial order is signal "
                                            "order, and latency is the sum of everything not bypassed."),
            TivaneCanvasPalette::insert));
}

void TivaneCanvasRackPanel::sync(const TivaneCanvasPanelChoice&)
{
    const auto destination = outputs().destination(m_destID);
    // A destination that is not found counts as an empty rack: the panel shows 0 inserts and the
    // hint, and no gone text.
    const int count = destination ? static_cast<int>(destination->chain.slotList().size()) : 0;
    const double seconds = MixFigures::latencyMs(figures(), m_destID) / 1000.0;
    // The latency figure appears only above zero; otherwise the heading is the title alone.
    m_heading->set(TivaneCanvasPanelText::rackTitle(count),
        seconds > 0 ? std::optional(FigureText::milliseconds(seconds * 1000.0)) : std::nullopt,
        TivaneCanvasPalette::routing);
    m_empty->setVisible(count == 0);
    // While the inserts model is busy the button takes no clicks. Qt moves the focus off a focused
    // widget when it is disabled, hence the helper in place of a plain setEnabled().
    FocusSafety::setEnabledKeepingFocus(m_add, !inserts().isBusy());
}

} // namespace olbrix
