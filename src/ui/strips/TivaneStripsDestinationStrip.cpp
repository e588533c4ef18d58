/*
 * Builds the widgets of one destination strip once, then refills them from the mix models on every
 * `sync`. `sync` also keeps a copy of the destination, and the click and menu handlers take their
 * id from that copy, so it has to run before a click can reach the right destination. The handlers
 * pass edits to the outputs model, the inserts model or the plug-in callback and do not redraw the
 * strip themselves; a changed chain or device list shows at the next `sync`. The output menu is
 * the exception, filled each time it opens.
 */
#include "ui/strips/TivaneStripsDestinationStrip.h"

#include "app/chain/MixHealth.h"
#include "app/chain/MixInsertsModel.h"
#include "app/chain/MixOutputsModel.h"
#include "app/chain/MixSourcesModel.h"
#include "app/view/MixFigures.h"
#include "app/view/ViewModel.h"
#include "ui/palettes/Tivane.h"
#include "ui/strips/TivaneStripsBand.h"
#include "ui/strips/TivaneStripsDestinationLabels.h"
#include "ui/strips/TivaneStripsNamePlate.h"
#include "ui/strips/TivaneStripsOutputToggle.h"
#include "ui/strips/TivaneStripsPaint.h"
#include "ui/strips/TivaneStripsSlotRow.h"
#include "ui/strips/TivaneStripsSourceStrip.h"
#include "ui/strips/TivaneStripsText.h"
#include "ui/strips/TivaneStripsTinyButton.h"
#include "ui/widgets/KeyboardButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace olbrix {

namespace Labels = TivaneStripsDestinationLabels;

// The four mix models are held by reference like `model`, so they too have to outlive the strip.
// The labels start empty and get their text from the first `sync`.
TivaneStripsDestinationStrip::TivaneStripsDestinationStrip(ViewModel& model, MixSourcesModel& sources,
    MixOutputsModel& outputs, MixInsertsModel& insertsModel, MixFiguresModel& figures,
    std::function<void(const QString&)> requestPlugin, QWidget* parent)
    : TivaneStripsCard(Tivane::warn, parent)
    , m_model(model)
    , m_sources(sources)
    , m_outputs(outputs)
    , m_insertsModel(insertsModel)
    , m_figures(figures)
    , m_requestPlugin(std::move(requestPlugin))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_band = new TivaneStripsBand(this);
    m_kind = tivaneStripsLabel({}, TivaneStripsPaint::font(9, QFont::Normal, true, 0.6), tint(), m_band);
    m_latency = tivaneStripsLabel({}, TivaneStripsPaint::font(9, QFont::Normal, true), Tivane::dim, m_band);
    auto* remove = new QToolButton(m_band);
    remove->setText(QStringLiteral("\u00D7"));
    remove->setAutoRaise(true);
    KeyboardButton::setUp(*remove, 3);
    remove->setFont(TivaneStripsPaint::font(12));
    remove->setToolTip(QStringLiteral("Remove this send"));
    remove->setStyleSheet(
        QStringLiteral("QToolButton { color: %1; border: none; padding: 0; background: transparent; }")
            .arg(Tivane::dim.name()));
    // The id is read when the button is clicked, not captured here, so the button follows the
    // strip if `sync` hands it another destination.
    connect(remove, &QToolButton::clicked, this, [this] { m_outputs.removeSend(m_destination.id); });
    m_remove = remove;
    m_band->row()->addWidget(m_kind);
    m_band->row()->addStretch(1);
    m_band->row()->addWidget(m_latency);
    m_band->row()->addWidget(m_remove);
    column->addWidget(m_band);

    QVBoxLayout* inserts = tivaneStripsBlock(column, 5);
    inserts->addWidget(tivaneStripsBlockLabel(QStringLiteral("INSERTS"), this));
    // The count has to match the size of `m_inserts`: `sync` walks the whole array and
    // dereferences every entry. Each row captures only its index, and what a press does is decided
    // from the row's content at that moment.
    for (int i = 0; i < 3; ++i) {
        auto* row = new TivaneStripsSlotRow(this);
        connect(row, &QAbstractButton::clicked, this, [this, i] { pressInsert(i); });
        m_inserts[static_cast<std::size_t>(i)] = row;
        inserts->addWidget(row);
    }

    QVBoxLayout* inOut = tivaneStripsBlock(column, 5);
    m_in = new TivaneStripsSlotRow(this);
    inOut->addWidget(m_in);
    m_out = new TivaneStripsMenuRow(this);
    m_out->setToolTip(QStringLiteral("Pick more than one and OLBRIX builds the aggregate"));
    // Filling the menu just before it shows keeps the devices and their check marks current
    // without rebuilding them on every `sync`.
    connect(m_out->menu(), &QMenu::aboutToShow, this, &TivaneStripsDestinationStrip::buildOutMenu);
    inOut->addWidget(m_out);

    auto* pdcRow = new QHBoxLayout;
    pdcRow->setContentsMargins(6, 6, 6, 0);
    pdcRow->setSpacing(6);
    auto* pdcBox = new QWidget(this);
    pdcBox->setFixedHeight(72);
    auto* pdc = new QVBoxLayout(pdcBox);
    pdc->setContentsMargins(0, 0, 0, 0);
    pdc->setSpacing(2);
    pdc->addWidget(tivaneStripsLabel(
        QStringLiteral("PDC"), TivaneStripsPaint::font(8.5, QFont::Normal, true, 1.0), Tivane::dim, pdcBox));
    m_pdc = tivaneStripsLabel({}, TivaneStripsPaint::font(18, QFont::Normal, true), Tivane::dim, pdcBox);
    pdc->addWidget(m_pdc);
    pdc->addWidget(tivaneStripsLabel(
        QStringLiteral("ms"), TivaneStripsPaint::font(8.5, QFont::Normal, true), Tivane::dim, pdcBox));
    pdc->addStretch(1);
    m_active = tivaneStripsLabel({}, TivaneStripsPaint::font(8.5, QFont::Normal, true), Tivane::dim, pdcBox);
    pdc->addWidget(m_active);
    pdcRow->addWidget(pdcBox);
    pdcRow->addStretch(1);
    column->addLayout(pdcRow);

    auto* fxRow = new QHBoxLayout;
    fxRow->setContentsMargins(6, 6, 6, 0);
    fxRow->setSpacing(3);
    m_fx = new TivaneStripsTinyButton(QStringLiteral("+ FX"), Tivane::accent, true, this);
    // Selection is requested before the picker, the same order as in `pressInsert`.
    connect(m_fx, &QAbstractButton::clicked, this, [this] {
        emit selectRequested();
        m_requestPlugin(m_destination.id);
    });
    fxRow->addWidget(m_fx);
    column->addLayout(fxRow);

    // The stretch takes up the spare height, which keeps the name plate at the bottom of the
    // strip.
    column->addStretch(1);
    m_plate = new TivaneStripsNamePlate(this);
    column->addWidget(m_plate);
}

void TivaneStripsDestinationStrip::sync(const MixDestination& destination, bool isSelected)
{
    m_destination = destination;
    const QColor colour = Labels::tint(destination.isMain);
    // The controller's record, not the copy handed in.
    const auto current = m_outputs.destination(destination.id);
    // If the controller has no destination with this id, the insert rows and the active count are
    // made from an empty chain, while name, outputs and feeders still come from the argument.
    const std::vector<InsertSlot> inserts = current ? current->chain.slotList() : std::vector<InsertSlot> {};
    // Σ and PDC: what the inserts themselves delay.
    const double latency = MixFigures::pluginDelayMs(m_figures, destination.id);
    const qsizetype feeders = MixHealth::feeders(destination, m_sources.channels());
    const QList<AudioDeviceInfo> outputs = m_model.outputDevices();
    // Unplugged outputs play nowhere either: the strip says so as loudly as for none chosen.
    const bool nowhere = MixHealth::goesNowhere(destination, outputs);

    setChrome(colour, isSelected, nowhere);
    setToolTip(TivaneStripsPaint::plainToolTip(destination.name));
    m_band->setSelected(isSelected);
    m_kind->setText(Labels::bandText(destination.isMain));
    setTivaneStripsLabelColour(m_kind, colour);
    const auto bandLatency = Labels::bandLatency(latency);
    m_latency->setVisible(bandLatency.has_value());
    // The text is emptied along with hiding the label, so no old figure stays behind when there is
    // no latency to show.
    m_latency->setText(bandLatency.value_or(QString()));
    setTivaneStripsLabelColour(m_latency, Labels::bandLatencyColour(latency));
    m_remove->setVisible(!destination.isMain);

    // The loop over `m_inserts` indexes these rows without a check, so at least three have to come
    // back, even for an empty chain.
    auto rows = tivaneStripsInsertRows(inserts);
    for (auto& row : rows) {
        // An insert silenced, or loaded bypassed after a run ended, is flagged where it shows.
        if (!row.slotID.isNull() && !m_insertsModel.insertWarning(row.slotID).isEmpty()) {
            // The flag goes on the row's content before `setContent` below hands it to the widget;
            // set later, it would not be part of what this pass passes on.
            row.alert = true;
            row.tint = Tivane::bad;
        }
    }
    for (std::size_t i = 0; i < m_inserts.size(); ++i) {
        m_inserts[i]->setContent(rows[i]);
        const QString warning
            = rows[i].slotID.isNull() ? QString() : m_insertsModel.insertWarning(rows[i].slotID);
        // The row widgets are reused, so a row without a warning has its tooltip cleared;
        // otherwise the warning of an earlier insert would stay on it.
        m_inserts[i]->setToolTip(warning.isEmpty() ? QString() : TivaneStripsPaint::plainToolTip(warning));
    }

    TivaneStripsSlotRowContent in;
    in.letter = QStringLiteral("IN");
    in.label = Labels::feedersLabel(feeders);
    in.tint = Tivane::line;
    in.filled = true;
    in.dimmed = true;
    // Alerts only when nothing feeds the destination: 0 feeders sets it, 1 or more clears it.
    in.alert = feeders == 0;
    m_in->setContent(in);

    TivaneStripsSlotRowContent out;
    out.letter = QStringLiteral("OUT");
    out.label = Labels::outputLabel(destination.outputUIDs, outputs);
    // `nowhere` drives this tint, the row's alert and the strip's chrome together, so the three
    // agree within one `sync`.
    out.tint = nowhere ? Tivane::bad : Tivane::accent;
    out.filled = true;
    out.alert = nowhere;
    m_out->setContent(out);

    m_pdc->setText(Labels::pdcValue(latency));
    setTivaneStripsLabelColour(m_pdc, Labels::pdcColour(latency));
    m_active->setText(Labels::activeCount(inserts));
    // The busy state is sampled here only, so the button changes when the next `sync` runs, not
    // when the inserts model starts or finishes its work.
    m_fx->setEnabled(!m_insertsModel.isBusy());
    m_plate->set(destination.name, Labels::subLabel(destination.outputUIDs), colour, isSelected);
}

QString TivaneStripsDestinationStrip::bandText() const
{
    return m_kind->text();
}

QString TivaneStripsDestinationStrip::bandLatencyText() const
{
    // Asks whether the label would show if the strip did, so the answer is right even while the
    // strip itself is off screen; `isVisible` would then be false.
    return m_latency->isVisibleTo(this) ? m_latency->text() : QString();
}

QString TivaneStripsDestinationStrip::activeText() const
{
    return m_active->text();
}

// Clearing the menu deletes the actions it owns and their connections with them, so reopening it
// does not pile up handlers. The check marks come from the controller's record, and with no record
// for the id every device is unchecked.
void TivaneStripsDestinationStrip::buildOutMenu()
{
    QMenu* menu = m_out->menu();
    menu->clear();
    const QString id = m_destination.id;
    const auto current = m_outputs.destination(id);
    for (const auto& device : m_model.outputDevices()) {
        QAction* toggle = menu->addAction(TivaneStripsPaint::actionText(device.name));
        toggle->setCheckable(true);
        const bool on = current && current->outputUIDs.contains(device.uid);
        toggle->setChecked(on);
        // Captured by value, the id and device stay those the menu was built for, even if a `sync`
        // arrives while it is open. `on` is the state before the click: Qt has already flipped the
        // check mark when `triggered` fires, so a device in use passes true.
        connect(toggle, &QAction::triggered, this,
            [this, id, uid = device.uid, on] { toggleOutput(m_outputs, id, uid, on); });
    }
}

// Content and id are copied before `selectRequested` goes out, because a directly connected slot
// may run `sync` and replace both before the action is carried out. A row with neither action just
// selects the strip.
void TivaneStripsDestinationStrip::pressInsert(int index)
{
    using Action = TivaneStripsSlotRowContent::Action;
    const TivaneStripsSlotRowContent content = m_inserts[static_cast<std::size_t>(index)]->content();
    const QString id = m_destination.id;
    emit selectRequested();
    if (content.action == Action::openEditor)
        m_insertsModel.openEditor(content.slotID, id);
    else if (content.action == Action::requestPlugin)
        m_requestPlugin(id);
}

} // namespace olbrix
