/*
 * Edits how one output device, known by its UID, is fed and kept in time. sync works from top to
 * bottom: a patch row for each destination, then the live-sync block, then the facts. The
 * live-sync controls act on one destination, the one feedingDestination picks for this UID, and it
 * is looked up again at each click or slider move rather than remembered. The handlers write to
 * the outputs model, and the rows and labels take their new state from a later sync.
 */
#include "ui/canvas/panels/TivaneCanvasOutputPanel.h"

#include "app/chain/MixOutputsModel.h"
#include "app/view/FigureText.h"
#include "app/view/ViewModel.h"
#include "audio/MultiOutputDevice.h"
#include "ui/canvas/blocks/TivaneCanvasNote.h"
#include "ui/canvas/blocks/TivaneCanvasPatchRow.h"
#include "ui/canvas/blocks/TivaneCanvasRows.h"
#include "ui/canvas/blocks/TivaneCanvasSectionLabel.h"
#include "ui/canvas/blocks/TivaneCanvasWideButton.h"
#include "ui/canvas/panels/TivaneCanvasPanelContext.h"
#include "ui/canvas/panels/TivaneCanvasPanelParts.h"
#include "ui/canvas/panels/TivaneCanvasPanelText.h"
#include "ui/palettes/TivaneCanvasPalette.h"
#include "ui/widgets/OwnPalette.h"

#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace olbrix {

namespace {

// A named function, so that it can be called directly and also passed as the second argument of
// clockGuess.
std::optional<QString> systemDefault()
{
    return MultiOutputDevice::defaultOutputUID();
}

} // namespace

TivaneCanvasOutputPanel::TivaneCanvasOutputPanel(
    const TivaneCanvasPanelContext& context, QString uid, QWidget* parent)
    : TivaneCanvasPanel(context, parent)
    , m_uid(std::move(uid))
    , m_liveSyncLabel(new TivaneCanvasSectionLabel(QStringLiteral("LIVE SYNC"), std::nullopt, Tivane::dim))
    , m_clock(new TivaneCanvasPatchRow(
          QStringLiteral("Clock master"), QString(), false, TivaneCanvasPalette::clock))
    , m_drift(
          new TivaneCanvasPatchRow(QStringLiteral("Drift compensation"), QString(), false, Tivane::accent))
    , m_padLabel(
          new TivaneCanvasSectionLabel(QStringLiteral("DELAY PAD"), QString(), TivaneCanvasPalette::routing))
    , m_pad(new QSlider(Qt::Horizontal))
    , m_facts(new TivaneCanvasRows)
    , m_unpatch(new TivaneCanvasWideButton(
          QStringLiteral("Unpatch from everything"), TivaneCanvasPalette::output, false))
{
    QVBoxLayout* fedBy = TivaneCanvasPanelParts::section(*body(), 8);
    fedBy->addWidget(new TivaneCanvasSectionLabel(QStringLiteral("FED BY"), std::nullopt, Tivane::dim));
    auto* rows = new QVBoxLayout;
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(8);
    fedBy->addLayout(rows);
    // The keyed rows get an inner layout of their own, which keeps them apart from the section
    // label above.
    m_fedBy.setLayout(rows);

    QVBoxLayout* live = TivaneCanvasPanelParts::section(*body(), 8);
    live->addWidget(m_liveSyncLabel);
    live->addWidget(m_clock);
    live->addWidget(m_drift);
    m_padBlock = new QWidget;
    auto* pad = new QVBoxLayout(m_padBlock);
    pad->setContentsMargins(0, 0, 0, 0);
    pad->setSpacing(6);
    pad->addWidget(m_padLabel);
    // The slider moves in whole milliseconds from 0 to kPadMaxMs, so it cannot itself produce a
    // fraction that the model may hold.
    m_pad->setRange(0, kPadMaxMs);
    m_pad->setSingleStep(1);
    m_pad->setPageStep(10);
    OwnPalette::setColour(*m_pad, QPalette::Highlight, TivaneCanvasPalette::routing);
    pad->addWidget(m_pad);
    m_padHint = TivaneCanvasPanelParts::text(10.5, Tivane::dim);
    QLabel* hint = m_padHint;
    hint->setText(QStringLiteral(
        "HDMI / TV fixed lag is not clock drift. Raise this pad, or put a Delay plug-in on a Send "
        "that only hits the TV \u2014 the interface and laptop stay tight."));
    pad->addWidget(hint);
    live->addWidget(m_padBlock);
    connect(m_clock, &QAbstractButton::clicked, this, &TivaneCanvasOutputPanel::pickClock);
    connect(m_drift, &QAbstractButton::clicked, this, &TivaneCanvasOutputPanel::flipDrift);
    // Writes at each step of a drag, not only at its end. A change made while no destination feeds
    // this device is dropped.
    connect(m_pad, &QSlider::valueChanged, this, [this](int value) {
        if (const auto id = feedingID())
            outputs().setOutputDelayMs(value, m_uid, *id);
    });

    body()->addWidget(m_facts);
    body()->addWidget(m_unpatch);
    connect(m_unpatch, &QAbstractButton::clicked, this, &TivaneCanvasOutputPanel::unpatch);
    body()->addWidget(
        new TivaneCanvasNote(QStringLiteral("Multi-out rebuilds a private aggregate live when you flip "
                                            "drift or the clock master. One device alone plays direct "
                                            "\u2014 no aggregate."),
            TivaneCanvasPalette::output));
}

bool TivaneCanvasOutputPanel::hasLiveSync() const
{
    // One widget can answer for the block because showLiveSync sets all four parts to the same
    // state.
    return !m_liveSyncLabel->isHidden();
}

// The block's widgets one by one: a wrapped text in a hidden-and-shown container kept a stale height.
void TivaneCanvasOutputPanel::showLiveSync(bool shown)
{
    for (QWidget* part : std::initializer_list<QWidget*> { m_liveSyncLabel, m_clock, m_drift, m_padBlock })
        part->setVisible(shown);
}

// Returns the id by value instead of an index or reference, so it stays usable after a write
// changes the list of destinations. Empty when none is picked for this device.
std::optional<QString> TivaneCanvasOutputPanel::feedingID() const
{
    const auto& destinations = outputs().destinations();
    const auto index = TivaneCanvasPanelText::feedingDestination(destinations, m_uid);
    if (!index)
        return std::nullopt;
    return destinations[*index].id;
}

void TivaneCanvasOutputPanel::sync(const TivaneCanvasPanelChoice& choice)
{
    // A choice without a node counts as not being the clock.
    const bool isClock = choice.node && choice.node->isClock;
    const auto& destinations = outputs().destinations();
    syncFedBy();
    const auto feeding = TivaneCanvasPanelText::feedingDestination(destinations, m_uid);
    // The block needs at least two outputs in the picked destination: with [A] it is hidden, with
    // [A, B] it is shown. The test on feeding comes first because the index may be used only when
    // there is one.
    const bool live = feeding && destinations[*feeding].outputUIDs.size() >= 2;
    showLiveSync(live);
    if (live)
        syncLiveSync(destinations[*feeding], isClock);
    syncFacts(isClock);
}

void TivaneCanvasOutputPanel::syncFedBy()
{
    const auto& destinations = outputs().destinations();
    QStringList ids;
    for (const MixDestination& destination : destinations)
        ids.append(destination.id);
    // The first function builds a row for an id, the second fills the row at a given index. That
    // index also fits destinations, because ids was filled from it in the same order. Keys are ids
    // rather than names, so a rename leaves the keys alone and only changes a row's text.
    m_fedBy.sync(
        ids,
        [this](const QString& destID) {
            auto* row = new TivaneCanvasPatchRow(QString(), QString(), false, TivaneCanvasPalette::output);
            // The row remembers the id alone and fetches the destination at the click, so it
            // toggles the current output list and does nothing if the destination is gone.
            connect(row, &QAbstractButton::clicked, this, [this, destID] {
                if (const auto destination = outputs().destination(destID))
                    outputs().setOutputs(
                        TivaneCanvasPanelText::toggled(destination->outputUIDs, m_uid), destID);
            });
            return row;
        },
        [&](TivaneCanvasPatchRow* row, qsizetype index) {
            const MixDestination& destination = destinations[static_cast<std::size_t>(index)];
            row->set(destination.name,
                TivaneCanvasPanelText::inserts(static_cast<int>(destination.chain.slotList().size())),
                destination.outputUIDs.contains(m_uid), TivaneCanvasPalette::output);
        });
}

// Expects the destination picked for this device; sync calls it only when that one has two outputs
// or more.
void TivaneCanvasOutputPanel::syncLiveSync(const MixDestination& d, bool isClock)
{
    m_liveSyncLabel->set(QStringLiteral("LIVE SYNC \u00B7 ") + d.name, std::nullopt, Tivane::dim);
    const bool chosen = d.preferredClockUID == m_uid;
    // A stored pick decides alone. With B picked, B's row is on and A's is off, even if A is the
    // system default. With no pick, the row is on when this device is the system default or its
    // node is marked as the clock.
    const bool clockOn = d.preferredClockUID ? chosen : (systemDefault() == m_uid || isClock);
    m_clock->set(QStringLiteral("Clock master"),
        chosen ? QStringLiteral("this device") : QStringLiteral("click to make master"), clockOn,
        TivaneCanvasPalette::clock);
    // The same test as in flipDrift, so the row that reads "always off on master" is the one whose
    // click has no effect. Change both together, or the text and the click will disagree.
    const bool master = TivaneCanvasPanelText::clockGuess(d, systemDefault) == m_uid;
    const bool drift = outputs().isDriftEnabled(m_uid, d.id);
    // On the master the stored drift setting is not shown: the row is off even if the model has
    // drift enabled for this device.
    if (master)
        m_drift->set(QStringLiteral("Drift compensation"), QStringLiteral("always off on master"), false,
            Tivane::accent);
    else
        m_drift->set(QStringLiteral("Drift compensation"),
            drift ? QStringLiteral("on \u00B7 keeps clocks aligned") : QStringLiteral("off"), drift,
            Tivane::accent);
    const auto stored = d.outputDelayMs.find(m_uid);
    // A device with no stored pad counts as 0 ms.
    const double padMs = stored == d.outputDelayMs.end() ? 0.0 : stored->second;
    m_padLabel->set(
        QStringLiteral("DELAY PAD"), TivaneCanvasPanelText::pad(padMs), TivaneCanvasPalette::routing);
    // A pad stored beyond the slider's reach sits at its end; the label keeps the stored value.
    const int position = std::clamp(static_cast<int>(std::lround(padMs)), 0, kPadMaxMs);
    if (m_pad->value() != position) {
        // Without the blocker, setValue would run the valueChanged handler and store the slider's
        // position over the real pad: a stored 3.4 puts the slider at 3, and 3 would then be
        // written back.
        const QSignalBlocker blocker(m_pad);
        m_pad->setValue(position);
    }
}

// Copes with a device that is no longer listed: the first three rows show a dash, while the clock
// row is still filled because it depends only on the argument.
void TivaneCanvasOutputPanel::syncFacts(bool isClock)
{
    // The list is kept in a local because the iterator found in it is used until the rows are
    // built. It may be dereferenced only when present is true, which each row checks first.
    const QList<AudioDeviceInfo> devices = canvas().model.devices();
    const auto device = std::find_if(
        devices.begin(), devices.end(), [&](const AudioDeviceInfo& info) { return info.uid == m_uid; });
    const bool present = device != devices.end();
    const QString none = QStringLiteral("\u2014");
    m_facts->setRows({
        { QStringLiteral("Transport"), present ? device->transport.displayName() : none, kKeyGrey },
        { QStringLiteral("Channels"), present ? device->channelSummary() : none, kKeyGrey },
        { QStringLiteral("Sample rate"), present ? FigureText::sampleRate(device->nominalSampleRate) : none,
            kKeyGrey },
        { QStringLiteral("Clock"), isClock ? QStringLiteral("master") : QStringLiteral("follows master"),
            TivaneCanvasPalette::clock },
    });
}

// Only ever sets this device as the pick; a click on the row while it is already the pick writes
// the same UID again and does not clear it.
void TivaneCanvasOutputPanel::pickClock()
{
    if (const auto id = feedingID())
        outputs().setPreferredClock(m_uid, *id);
}

void TivaneCanvasOutputPanel::flipDrift()
{
    const auto id = feedingID();
    if (!id)
        return;
    const auto destination = outputs().destination(*id);
    // The master is refused here as well as in the row's text, because the row stays clickable.
    if (!destination || TivaneCanvasPanelText::clockGuess(*destination, systemDefault) == m_uid)
        return;
    // The new state is the opposite of what the model holds now, not of what the row showed at the
    // last sync.
    outputs().setDriftEnabled(!outputs().isDriftEnabled(m_uid, *id), m_uid, *id);
}

// Takes this device out of each destination that plays to it and leaves their other outputs in
// order. On A's panel, Main with [A, B] and a send with [A] end as [B] and an empty list.
void TivaneCanvasOutputPanel::unpatch()
{
    // Copies: each call changes the list being walked.
    const std::vector<MixDestination> destinations = outputs().destinations();
    for (const MixDestination& destination : destinations) {
        // Destinations without this device get no write at all.
        if (!destination.outputUIDs.contains(m_uid))
            continue;
        QStringList rest = destination.outputUIDs;
        rest.removeAll(m_uid);
        outputs().setOutputs(rest, destination.id);
    }
    // Runs once after the loop, even when no destination held the device.
    canvas().select(std::nullopt);
}

} // namespace olbrix
