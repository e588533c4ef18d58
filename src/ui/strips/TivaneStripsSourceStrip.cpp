/*
 * Lays out one source's strip, refreshes it from the channel, and passes its clicks and fader
 * moves on. The constructor creates the widgets once; sync stores a copy of the channel and
 * rewrites what they show from it, the destinations, the process and device lists and the capture
 * state. The handlers work from that copy, so they act on the channel synced last. They change the
 * models or the capture controller and leave the labels and lights alone, which catch up at the
 * next sync. The OUT menu is the exception, being filled each time it opens.
 */
#include "ui/strips/TivaneStripsSourceStrip.h"

#include "app/capture/CaptureController.h"
#include "app/chain/MixHealth.h"
#include "app/chain/MixOutputsModel.h"
#include "app/chain/MixSourcesModel.h"
#include "app/view/FigureText.h"
#include "app/view/PresenceText.h"
#include "app/view/ViewModel.h"
#include "ui/palettes/Tivane.h"
#include "ui/strips/TivaneStripsBand.h"
#include "ui/strips/TivaneStripsFader.h"
#include "ui/strips/TivaneStripsGain.h"
#include "ui/strips/TivaneStripsNamePlate.h"
#include "ui/strips/TivaneStripsPaint.h"
#include "ui/strips/TivaneStripsRecordRule.h"
#include "ui/strips/TivaneStripsSlotRow.h"
#include "ui/strips/TivaneStripsSourceLabels.h"
#include "ui/strips/TivaneStripsText.h"
#include "ui/strips/TivaneStripsTinyButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

namespace olbrix {

namespace {

} // namespace

// The bottom margin is 0, so the gap between two blocks is the top margin of the lower one alone.
// Adding the block to the column hands over its ownership, and callers need only fill it.
QVBoxLayout* tivaneStripsBlock(QVBoxLayout* column, int top, int spacing)
{
    auto* block = new QVBoxLayout;
    block->setContentsMargins(6, top, 6, 0);
    block->setSpacing(spacing);
    column->addLayout(block);
    return block;
}

TivaneStripsSourceStrip::TivaneStripsSourceStrip(
    ViewModel& model, MixSourcesModel& sources, MixOutputsModel& outputs, QWidget* parent)
    : TivaneStripsCard(Tivane::accent, parent)
    , m_model(model)
    , m_sources(sources)
    , m_outputs(outputs)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_band = new TivaneStripsBand(this);
    m_kind = tivaneStripsLabel({}, TivaneStripsPaint::font(9, QFont::Normal, true, 0.6), tint(), m_band);
    m_route = tivaneStripsLabel({}, TivaneStripsPaint::font(9, QFont::Normal, true), Tivane::dim, m_band);
    m_band->row()->addWidget(m_kind);
    m_band->row()->addStretch(1);
    m_band->row()->addWidget(m_route);
    column->addWidget(m_band);

    QVBoxLayout* assign = tivaneStripsBlock(column, 5);
    assign->addWidget(tivaneStripsBlockLabel(QStringLiteral("ASSIGN"), this));
    for (int i = 0; i < 3; ++i) {
        auto* row = new TivaneStripsSlotRow(this);
        // The index is captured by value, so each row keeps its own number, which is also its
        // place in m_assign.
        connect(row, &QAbstractButton::clicked, this, [this, i] { pressAssign(i); });
        m_assign[static_cast<std::size_t>(i)] = row;
        assign->addWidget(row);
    }

    QVBoxLayout* inOut = tivaneStripsBlock(column, 5);
    m_in = new TivaneStripsSlotRow(this);
    inOut->addWidget(m_in);
    m_out = new TivaneStripsMenuRow(this);
    // Filling the menu just before it shows means that sync need not keep its entries or check
    // marks current.
    connect(m_out->menu(), &QMenu::aboutToShow, this, &TivaneStripsSourceStrip::buildOutMenu);
    inOut->addWidget(m_out);

    auto* faderRow = new QHBoxLayout;
    faderRow->setContentsMargins(6, 6, 6, 0);
    faderRow->setSpacing(6);
    m_fader = new TivaneStripsFader(tint(), this);
    connect(m_fader, &TivaneStripsFader::gainChanged, this,
        [this](float gain) { m_sources.setGain(m_channel.id, gain); });
    faderRow->addWidget(m_fader);
    auto* readout = new QVBoxLayout;
    readout->setSpacing(2);
    m_gain = tivaneStripsLabel({}, TivaneStripsPaint::font(11, QFont::Normal, true), Tivane::text, this);
    readout->addWidget(m_gain);
    readout->addWidget(tivaneStripsLabel(
        QStringLiteral("dB"), TivaneStripsPaint::font(8.5, QFont::Normal, true), Tivane::dim, this));
    readout->addStretch(1);
    m_open = tivaneStripsLabel({}, TivaneStripsPaint::font(8.5, QFont::Normal, true), Tivane::dim, this);
    readout->addWidget(m_open);
    faderRow->addLayout(readout);
    faderRow->addStretch(1);
    column->addLayout(faderRow);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(6, 6, 6, 0);
    buttons->setSpacing(3);
    m_rec = new TivaneStripsTinyButton(QStringLiteral("REC"), Tivane::bad, true, this);
    connect(m_rec, &QAbstractButton::clicked, this, &TivaneStripsSourceStrip::pressRecord);
    m_mute = new TivaneStripsTinyButton(QStringLiteral("M"), Tivane::warn, false, this);
    connect(m_mute, &QAbstractButton::clicked, this, &TivaneStripsSourceStrip::pressMute);
    buttons->addWidget(m_rec);
    buttons->addWidget(m_mute);
    column->addLayout(buttons);

    column->addStretch(1);
    m_plate = new TivaneStripsNamePlate(this);
    column->addWidget(m_plate);
}

void TivaneStripsSourceStrip::sync(const MixChannel& channel, bool isSelected)
{
    namespace Labels = TivaneStripsSourceLabels;
    m_channel = channel;
    const auto& destinations = m_outputs.destinations();
    const QList<AudioDeviceInfo> devices = m_model.devices();
    // This one count drives the route text, its colour and the OUT row's tint and alert, so they
    // agree on whether the source is routed: at 0 the route label turns to the bad colour and the
    // OUT row raises its alert.
    const qsizetype routed = channel.destinationIDs.size();

    setChrome(tint(), isSelected, MixHealth::isUnrouted(channel));
    setToolTip(TivaneStripsPaint::plainToolTip(channel.name));
    m_band->setSelected(isSelected);
    m_kind->setText(Labels::kindText(channel.kind));
    m_route->setText(Labels::routeText(routed));
    setTivaneStripsLabelColour(m_route, Labels::routeColour(routed));

    // The loop takes one entry for each of the three row widgets, so the function must return at
    // least three, also when the mix has fewer destinations.
    const auto rows = tivaneStripsAssignRows(channel.destinationIDs, destinations);
    for (std::size_t i = 0; i < m_assign.size(); ++i)
        m_assign[i]->setContent(rows[i]);

    // The action keeps its default of none, and the constructor connects no click for this row: it
    // only displays the input.
    TivaneStripsSlotRowContent in;
    in.letter = QStringLiteral("IN");
    in.label = Labels::inputLabel(channel.kind, m_model.processes(), devices);
    in.tint = Tivane::line;
    in.filled = true;
    in.dimmed = true;
    m_in->setContent(in);

    TivaneStripsSlotRowContent out;
    out.letter = QStringLiteral("OUT");
    out.label = Labels::outputLabel(channel.destinationIDs, destinations);
    out.tint = routed == 0 ? Tivane::bad : Tivane::accent;
    out.filled = true;
    out.alert = routed == 0;
    m_out->setContent(out);
    m_out->setToolTip(TivaneStripsPaint::plainToolTip(QStringLiteral("Where %1 goes").arg(channel.name)));

    m_fader->setGain(channel.gain);
    m_gain->setText(FigureText::level(channel.gain));
    const bool muted = channel.isMuted();
    m_open->setText(muted ? QStringLiteral("MUTED") : QStringLiteral("OPEN"));
    setTivaneStripsLabelColour(m_open, muted ? Tivane::warn : Tivane::dim);
    m_rec->setOn(tivaneStripsIsRecording(m_model.capture(), channel.kind));
    m_mute->setOn(muted);
    const QString absence = PresenceText::absence(m_sources, channel);
    // A non-empty absence text takes the place of the usual line under the name, so a missing
    // source is told on the plate itself.
    m_plate->set(channel.name, absence.isEmpty() ? Labels::subLabel(channel.kind, devices) : absence, tint(),
        isSelected);
}

QString TivaneStripsSourceStrip::kindText() const
{
    return m_kind->text();
}

QString TivaneStripsSourceStrip::routeText() const
{
    return m_route->text();
}

QString TivaneStripsSourceStrip::gainText() const
{
    return m_gain->text();
}

QString TivaneStripsSourceStrip::openText() const
{
    return m_open->text();
}

void TivaneStripsSourceStrip::buildOutMenu()
{
    QMenu* menu = m_out->menu();
    // Clearing deletes the actions the menu owns, and their connections go with them, so repeated
    // openings neither pile up entries nor toggle a route twice.
    menu->clear();
    // The entries capture this copy, so a choice applies to the channel the menu was opened for,
    // even if sync changes m_channel while it is open.
    const QString channelID = m_channel.id;
    for (const auto& destination : m_outputs.destinations()) {
        QAction* toggle = menu->addAction(TivaneStripsPaint::actionText(destination.name));
        toggle->setCheckable(true);
        toggle->setChecked(m_sources.isRouted(channelID, destination.id));
        // Connected to triggered, which setChecked does not emit, so only a choice by the user
        // flips a route and not the marking of the current ones.
        connect(toggle, &QAction::triggered, this,
            [this, channelID, id = destination.id] { m_sources.toggleRoute(channelID, id); });
    }
    menu->addSeparator();
    connect(menu->addAction(QStringLiteral("Add Send")), &QAction::triggered, this,
        [this] { m_outputs.addSend(); });
}

void TivaneStripsSourceStrip::pressAssign(int index)
{
    // Copied before the signal goes out: a slot on selectRequested may sync the strip and give the
    // row new content, while the press is meant for what the row showed when it was clicked.
    const TivaneStripsSlotRowContent content = m_assign[static_cast<std::size_t>(index)]->content();
    emit selectRequested();
    // Any other action needs nothing beyond the selection above. With five destinations, for
    // example, the third row is a summary, and pressing it only focuses the strip.
    if (content.action == TivaneStripsSlotRowContent::Action::toggleRoute)
        m_sources.toggleRoute(m_channel.id, content.destinationID);
}

// The capture is addressed by the source's kind and not by the channel's ID, through the same
// helper as the inspector's record button.
void TivaneStripsSourceStrip::pressRecord()
{
    tivaneStripsPressRecord(m_model.capture(), m_channel.kind);
}

// The branch follows the mute state of the channel synced last, and the button's light changes
// only when sync brings the new state.
void TivaneStripsSourceStrip::pressMute()
{
    // The strip's M forgets the kept gain once it gave it back.
    if (m_channel.isMuted())
        m_sources.unmute(m_channel.id, MixSourcesModel::KeptGain::forget);
    else
        m_sources.mute(m_channel.id);
}

} // namespace olbrix
