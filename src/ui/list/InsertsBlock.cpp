/*
 * Lists the plug-ins inserted on one destination, with controls to open, bypass, remove, reorder
 * and add them. A SlotRow starts a drag that carries its position as text; SlotList reads it on
 * the drop, works out an offset and calls back into InsertsBlock, which asks the inserts model for
 * the move. User actions go to the model and do not alter the rows here. The rows follow in
 * sync(), which matches them to the destination's slots by id, and must be called after the chain
 * changes.
 */
#include "ui/list/InsertsBlock.h"

#include "app/chain/MixInsertsModel.h"
#include "app/chain/MixOutputsModel.h"
#include "app/view/MixFigures.h"
#include "ui/list/InsertDrop.h"
#include "ui/list/LatencyReadout.h"
#include "ui/widgets/ElidedLabel.h"
#include "ui/widgets/FocusSafety.h"
#include "ui/widgets/FormSection.h"
#include "ui/widgets/PaletteFollow.h"
#include "ui/widgets/SymbolGlyph.h"
#include "ui/widgets/WidgetStyle.h"

#include <QApplication>
#include <QCheckBox>
#include <QDrag>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>
#include <vector>

namespace olbrix {

namespace {

// Reads the comma-separated text written by SlotList::mimeFor(). Parts that are not numbers or are
// negative are skipped: "2,x,-1,0" gives {0, 2}. Missing data or another format gives an empty
// set.
std::set<int> positionsIn(const QMimeData* mime)
{
    std::set<int> positions;
    if (!mime || !mime->hasFormat(SlotList::kMimeType))
        return positions;
    for (const auto& part :
        QString::fromUtf8(mime->data(SlotList::kMimeType)).split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int position = part.toInt(&ok);
        if (ok && position >= 0)
            positions.insert(position);
    }
    return positions;
}

} // namespace

// The buttons act through the slot's id, not its position, so they still address the right plug-in
// after a reorder. The position and texts come with sync().
SlotRow::SlotRow(MixInsertsModel& inserts, QString destinationID, const QUuid& slotID, QWidget* parent)
    : QWidget(parent)
    , m_inserts(inserts)
    , m_destinationID(std::move(destinationID))
    , m_slotID(slotID)
{
    setObjectName(QStringLiteral("slot:") + slotID.toString(QUuid::WithoutBraces));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_number = captionLabel(QString(), this);
    m_number->setFixedWidth(16);
    m_number->setAlignment(Qt::AlignCenter);
    row->addWidget(m_number);

    auto* nameButton = new QToolButton(this);
    // sync() finds the button by this name to set its tooltip, so the two must match.
    nameButton->setObjectName(QStringLiteral("nameButton"));
    nameButton->setAutoRaise(true);
    auto* texts = new QVBoxLayout(nameButton);
    texts->setContentsMargins(2, 2, 2, 2);
    texts->setSpacing(1);
    // The name column takes the row's free width and cuts its texts at the end, never to a stub.
    m_name = new ElidedLabel(nameButton, Qt::ElideRight);
    m_maker = new ElidedLabel(nameButton, Qt::ElideRight);
    m_maker->setFont(WidgetStyle::caption());
    PaletteFollow::textColour(*m_maker, WidgetStyle::secondary);
    // The labels lie on top of the button; letting the mouse through makes a click on the text a
    // click on the button.
    for (auto* label : { m_name, m_maker })
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(m_name);
    texts->addWidget(m_maker);
    // The 6 covers the margins of 2 above and 2 below and the spacing of 1, with 1 to spare.
    nameButton->setMinimumHeight(m_name->sizeHint().height() + m_maker->sizeHint().height() + 6);
    // The button's own size hint knows nothing of the labels inside it: it takes the free width,
    // so a long plug-in name is not cut to its first word.
    nameButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    row->addWidget(nameButton, 1);
    const auto openEditor = [this] { m_inserts.openEditor(m_slotID, m_destinationID); };
    connect(nameButton, &QToolButton::clicked, this, openEditor);

    m_open = new QPushButton(QStringLiteral("Open"), this);
    m_open->setObjectName(QStringLiteral("open"));
    row->addWidget(m_open);
    connect(m_open, &QPushButton::clicked, this, openEditor);

    m_bypass = new QCheckBox(this);
    m_bypass->setAccessibleName(QStringLiteral("Bypass"));
    row->addWidget(m_bypass);
    // The box's new state is not passed on: the model flips its own, and the next sync() sets the
    // box from it.
    connect(
        m_bypass, &QCheckBox::clicked, this, [this] { m_inserts.toggleBypass(m_slotID, m_destinationID); });

    m_remove = new QToolButton(this);
    showSymbol(m_remove, QStringLiteral("minus.circle"));
    m_remove->setToolTip(QStringLiteral("Remove"));
    m_remove->setAutoRaise(true);
    FocusSafety::guardDestructive(m_remove);
    row->addWidget(m_remove);
    connect(
        m_remove, &QToolButton::clicked, this, [this] { m_inserts.removeSlot(m_slotID, m_destinationID); });
}

// Takes a position counted from 0 and shows it counted from 1. A warning takes the maker's place
// in the second line and replaces the tooltip as well.
void SlotRow::sync(
    int position, const QString& name, const QString& manufacturer, bool bypassed, const QString& warning)
{
    m_position = position;
    // Widened before the 1 is added, so that even the largest int cannot overflow.
    m_number->setText(QString::asprintf("%lld", static_cast<long long>(position) + 1));
    m_name->setFullText(name);
    QFont font = m_name->font();
    font.setStrikeOut(bypassed);
    m_name->setFont(font);
    m_maker->setFullText(warning.isEmpty() ? manufacturer : QStringLiteral("\u26A0 ") + warning);
    findChild<QToolButton*>(QStringLiteral("nameButton"))
        ->setToolTip(warning.isEmpty() ? QStringLiteral("Open ") + name : warning);
    const QSignalBlocker blocker(m_bypass);
    // A tick means the plug-in is active, hence the negation.
    m_bypass->setChecked(!bypassed);
    m_bypass->setToolTip(bypassed ? QStringLiteral("Bypassed") : QStringLiteral("Active"));
}

// Keeps the point from which mouseMoveEvent() measures the distance. A press on one of the row's
// enabled buttons goes to that button instead, so a drag starts from the rest of the row.
void SlotRow::mousePressEvent(QMouseEvent* event)
{
    m_pressAt = event->position().toPoint();
    QWidget::mousePressEvent(event);
}

void SlotRow::mouseMoveEvent(QMouseEvent* event)
{
    // A drag needs the left button held and enough travel, so a slight tremble during a press does
    // not start one.
    if (!(event->buttons() & Qt::LeftButton)
        || (event->position().toPoint() - m_pressAt).manhattanLength() < QApplication::startDragDistance()) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    auto* drag = new QDrag(this);
    drag->setMimeData(SlotList::mimeFor({ m_position }));
    drag->setPixmap(grab());
    // Does not return until the drag ends, so the list's dropEvent() runs while this row is still
    // in use here.
    drag->exec(Qt::MoveAction);
}

// `onDrop` must be callable, since dropEvent() invokes it without a test.
SlotList::SlotList(std::function<void(const std::set<int>&, int)> onDrop, QWidget* parent)
    : QWidget(parent)
    , m_onDrop(std::move(onDrop))
{
    setAcceptDrops(true);
    m_rows = new QVBoxLayout(this);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(4);
}

// The caller owns the result; SlotRow hands it on to its QDrag. Positions are written in ascending
// order: {0, 2} becomes "0,2".
QMimeData* SlotList::mimeFor(const std::set<int>& positions)
{
    QStringList parts;
    for (int position : positions)
        parts << QString::number(position);
    auto* mime = new QMimeData;
    mime->setData(kMimeType, parts.join(u',').toUtf8());
    return mime;
}

// Only the format is checked while dragging; the positions themselves are read on the drop.
void SlotList::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasFormat(kMimeType))
        event->acceptProposedAction();
}

void SlotList::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->mimeData()->hasFormat(kMimeType))
        event->acceptProposedAction();
}

void SlotList::dropEvent(QDropEvent* event)
{
    const auto positions = positionsIn(event->mimeData());
    // Leaves the drop unaccepted when no usable position was carried.
    if (positions.empty())
        return;
    // The centres and the drop point are both in this list's coordinates, so they can be compared
    // directly.
    std::vector<int> centres;
    for (int i = 0; i < m_rows->count(); ++i)
        if (QWidget* row = m_rows->itemAt(i)->widget())
            centres.push_back(row->geometry().center().y());
    event->acceptProposedAction();
    // The move changes the rows under this drop; let the drag finish first.
    const int offset = dropOffsetAt(event->position().toPoint().y(), centres);
    // Positions and offset are captured by value because the event is gone when the call runs.
    // With the list as context, Qt discards the call if the list is destroyed first.
    QMetaObject::invokeMethod(
        this, [this, positions, offset] { m_onDrop(positions, offset); }, Qt::QueuedConnection);
}

InsertsBlock::InsertsBlock(const MixOutputsModel& outputs, MixInsertsModel& inserts,
    const MixFiguresModel& figures, QString destinationID, std::function<void(const QString&)> requestPlugin,
    QWidget* parent)
    : QWidget(parent)
    , m_outputs(outputs)
    , m_inserts(inserts)
    , m_figures(figures)
    , m_destinationID(std::move(destinationID))
    , m_requestPlugin(std::move(requestPlugin))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    m_empty = secondaryLabel(QStringLiteral("No plugins here. Add any effect plug-in."), this);
    column->addWidget(m_empty);
    m_list = new SlotList(
        [this](const std::set<int>& positions, int offset) {
            if (const auto move = slotMoveForDrop(positions, offset))
                m_inserts.moveSlot(move->from, move->to, m_destinationID);
        },
        this);
    column->addWidget(m_list);

    auto* footer = new QHBoxLayout;
    m_addPlugin = new QPushButton(QStringLiteral("+ Add Plugin"), this);
    m_addPlugin->setObjectName(QStringLiteral("addPlugin"));
    m_addPlugin->setProperty("symbol", QStringLiteral("plus"));
    connect(m_addPlugin, &QPushButton::clicked, this, [this] {
        // Without a callback the button does nothing; in the mix's form it leads to
        // ChannelView::requestPlugin().
        if (m_requestPlugin)
            m_requestPlugin(m_destinationID);
    });
    footer->addWidget(m_addPlugin);
    footer->addStretch(1);
    m_latency = new QLabel(this);
    m_latency->setObjectName(QStringLiteral("latency"));
    footer->addWidget(m_latency);
    column->addLayout(footer);
    sync();
}

// Reuses rows by slot id, in the same way as DestinationsSection::sync(): rows found again move to
// `kept`, and those left in m_rows are dropped. A destination that no longer exists counts as one
// without slots.
void InsertsBlock::sync()
{
    const auto destination = m_outputs.destination(m_destinationID);
    const std::vector<InsertSlot> inserted
        = destination ? destination->chain.slotList() : std::vector<InsertSlot> {};
    m_empty->setVisible(inserted.empty());
    m_list->setVisible(!inserted.empty());

    std::map<QUuid, SlotRow*> kept;
    int position = 0;
    for (const auto& slot : inserted) {
        SlotRow* row = nullptr;
        if (auto it = m_rows.find(slot.id); it != m_rows.end()) {
            row = it->second;
            m_rows.erase(it);
        } else if (kept.count(slot.id) == 0) {
            row = new SlotRow(m_inserts, m_destinationID, slot.id, m_list);
        } else {
            continue; // a repeated slot id shows once
        }
        // A new row has index -1, so it is inserted here too.
        if (m_list->rows()->indexOf(row) != position) {
            m_list->rows()->removeWidget(row);
            m_list->rows()->insertWidget(position, row);
            row->show();
        }
        row->sync(position, slot.name, slot.manufacturer, slot.isBypassed, m_inserts.insertWarning(slot.id));
        kept.emplace(slot.id, row);
        ++position;
    }
    for (auto& [id, gone] : m_rows) {
        m_list->rows()->removeWidget(gone);
        gone->hide();
        gone->deleteLater(); // its own remove button may be what removed it
    }
    m_rows = std::move(kept);
    // No plug-in can be added while the inserts are busy; ChannelView renders again on
    // isBusyChanged, which brings the button back.
    FocusSafety::setEnabledKeepingFocus(m_addPlugin, !m_inserts.isBusy());
    syncLatency();
}

// The figure is in milliseconds and is divided by 1000 to give seconds, so 12 ms is passed as
// 0.012. Without a readout the label is hidden and keeps its old text.
void InsertsBlock::syncLatency()
{
    const auto readout = latencyReadout(MixFigures::latencyMs(m_figures, m_destinationID) / 1000.0);
    m_latency->setVisible(readout.has_value());
    if (!readout)
        return;
    m_latency->setText(readout->text);
    m_latency->setProperty("overPassMark", readout->isOverPassMark);
    // The flag is captured by value because the colour function can be called again after the
    // readout is gone.
    PaletteFollow::textColour(*m_latency, [over = readout->isOverPassMark](const QPalette& palette) {
        return WidgetStyle::readableOn(
            over ? warningOrange() : palette.color(QPalette::PlaceholderText), palette);
    });
}

// Returns null when no row shows the slot.
SlotRow* InsertsBlock::row(const QUuid& slotID) const
{
    auto it = m_rows.find(slotID);
    return it == m_rows.end() ? nullptr : it->second;
}

} // namespace olbrix
