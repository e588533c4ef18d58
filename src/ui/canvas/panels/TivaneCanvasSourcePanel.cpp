/*
 * Edits one mix source, looked up by its channel id. The slider, the route rows and the remove
 * button write to the mix, and sync brings the widgets back in line with it. The panel keeps the
 * id and no copy of the channel, so each sync searches the list again and reports the source as
 * gone when the id is missing. Slider moves made by sync are kept silent, so that showing a gain
 * does not write one.
 */
#include "ui/canvas/panels/TivaneCanvasSourcePanel.h"

#include "app/chain/MixOutputsModel.h"
#include "app/chain/MixRunModel.h"
#include "app/chain/MixShownParts.h"
#include "app/chain/MixSourcesModel.h"
#include "app/view/FigureText.h"
#include "ui/canvas/blocks/TivaneCanvasNote.h"
#include "ui/canvas/blocks/TivaneCanvasPatchRow.h"
#include "ui/canvas/blocks/TivaneCanvasRows.h"
#include "ui/canvas/blocks/TivaneCanvasSectionLabel.h"
#include "ui/canvas/blocks/TivaneCanvasWideButton.h"
#include "ui/canvas/panels/TivaneCanvasPanelContext.h"
#include "ui/canvas/panels/TivaneCanvasPanelParts.h"
#include "ui/canvas/panels/TivaneCanvasPanelText.h"
#include "ui/palettes/TivaneCanvasPalette.h"
#include "ui/widgets/FocusSafety.h"
#include "ui/widgets/OwnPalette.h"

#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>
#include <cmath>

namespace olbrix {

namespace {

} // namespace

TivaneCanvasSourcePanel::TivaneCanvasSourcePanel(
    const TivaneCanvasPanelContext& context, QString channelID, QWidget* parent)
    : TivaneCanvasPanel(context, parent)
    , m_channelID(std::move(channelID))
    , m_level(new TivaneCanvasSectionLabel(QStringLiteral("LEVEL"), QString(), Tivane::accent))
    , m_slider(new QSlider(Qt::Horizontal))
    , m_facts(new TivaneCanvasRows)
    , m_remove(
          new TivaneCanvasWideButton(QStringLiteral("Remove from mix"), TivaneCanvasPalette::output, false))
{
    QVBoxLayout* level = TivaneCanvasPanelParts::section(*body(), 9);
    level->addWidget(m_level);
    m_slider->setRange(0, kSteps);
    m_slider->setSingleStep(10);
    m_slider->setPageStep(100);
    OwnPalette::setColour(*m_slider, QPalette::Highlight, Tivane::accent);
    level->addWidget(m_slider);
    connect(m_slider, &QSlider::valueChanged, this, [this](int value) {
        // Position to gain: 500 of 2000 gives 2 * 500 / 2000 = 0.5, and 1000 gives 1.0. sync holds
        // the inverse, so the two formulas must change together.
        sources().setGain(m_channelID, 2.0f * static_cast<float>(value) / static_cast<float>(kSteps));
    });

    m_goesToColumn = TivaneCanvasPanelParts::section(*body(), 8);
    m_goesToColumn->addWidget(
        new TivaneCanvasSectionLabel(QStringLiteral("GOES TO"), std::nullopt, Tivane::dim));
    auto* rows = new QVBoxLayout;
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(8);
    m_goesToColumn->addLayout(rows);
    // The route rows get a nested layout, so the heading above them stays outside the one m_goesTo
    // manages.
    m_goesTo.setLayout(rows);

    body()->addWidget(m_facts);
    body()->addWidget(m_remove);
    FocusSafety::guardDestructive(m_remove);
    connect(m_remove, &QAbstractButton::clicked, this, [this] {
        // The id is copied and the context fetched before the removal, so the lines after it do
        // not read the panel's members again.
        const QString id = m_channelID;
        const TivaneCanvasPanelContext& canvas = this->canvas();
        canvas.mix.sources.removeChannel(id);
        canvas.select(std::nullopt);
    });
    body()->addWidget(new TivaneCanvasNote(
        QStringLiteral(
            "A source feeding two destinations is split, not moved \u2014 the dry copy keeps going to "
            "Main while the processed one leaves through the send."),
        Tivane::accent));
}

void TivaneCanvasSourcePanel::sync(const TivaneCanvasPanelChoice&)
{
    const MixChannel* source = nullptr;
    for (const MixChannel& channel : sources().channels())
        if (channel.id == m_channelID) {
            source = &channel;
            break;
        }
    if (!source) {
        setGone(QStringLiteral("This source left the mix."));
        return;
    }
    setGone(QString());
    const QString gain = FigureText::gain(source->gain);
    m_level->set(QStringLiteral("LEVEL"), gain, Tivane::accent);
    // A gain of 0.5 gives position 500. Rounding instead of truncating keeps a position stable
    // after its trip through float. A gain above 2 gives a position past the range, which the
    // slider clamps to its end.
    const int position = static_cast<int>(std::lround(source->gain / 2.0f * kSteps));
    if (m_slider->value() != position) {
        // Unblocked, the move would call setGain with the rounded position: a gain of 0.70715
        // lands on 707 and would be written back as 0.707.
        const QSignalBlocker blocker(m_slider);
        m_slider->setValue(position);
    }

    QStringList ids;
    for (const MixDestination& destination : outputs().destinations())
        ids.append(destination.id);
    m_goesTo.sync(
        ids,
        [this](const QString& destID) {
            auto* row = new TivaneCanvasPatchRow(QString(), QString(), false, TivaneCanvasPalette::routing);
            // destID is captured by value, since the connection outlives the call that makes the
            // row.
            connect(row, &QAbstractButton::clicked, this,
                [this, destID] { sources().toggleRoute(m_channelID, destID); });
            return row;
        },
        [&](TivaneCanvasPatchRow* row, qsizetype index) {
            // index counts along ids, which was built from this same list in the same order, so it
            // fits as long as nothing in between changes the destinations.
            const MixDestination& destination = outputs().destinations()[static_cast<std::size_t>(index)];
            row->set(destination.name, outputs().outputSummary(destination.id),
                sources().isRouted(m_channelID, destination.id), TivaneCanvasPalette::routing);
        });

    const bool engaged = run().isEngaged();
    m_facts->setRows({
        { QStringLiteral("Feeds"), QString::number(source->destinationIDs.size()), kKeyGrey },
        { QStringLiteral("Gain"), gain, Tivane::accent },
        { QStringLiteral("Live"), engaged ? QStringLiteral("engaged") : QStringLiteral("idle"),
            engaged ? Tivane::accent : Tivane::dim },
    });
}

} // namespace olbrix
