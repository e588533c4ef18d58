/*
 * Shows one mix as a card and turns presses, menu choices and drops into calls on the mix's
 * models. set() stores a copy of the mix, then refreshes the pill, handle, face and insert rows
 * from it. The paint and press closures read that copy when they run, so they follow the latest
 * set() without being installed again. Actions name the mix by id and change the models, not the
 * copy, so the card shows a change only after the next set(). Feeder count and latency are the
 * exception: they are read live from the models at each paint.
 */
#include "ui/routing/RoutingCanvasMixCard.h"

#include "app/chain/MixFiguresModel.h"
#include "app/chain/MixInsertsModel.h"
#include "app/chain/MixOutputsModel.h"
#include "app/chain/MixRunModel.h"
#include "app/chain/MixShownParts.h"
#include "app/chain/MixSourcesModel.h"
#include "app/view/MixFigures.h"
#include "app/view/PresenceText.h"
#include "app/view/ViewModel.h"
#include "core/OutputSelection.h"
#include "ui/palettes/Native.h"
#include "ui/routing/RoutingCanvasCardText.h"
#include "ui/routing/RoutingCanvasDrop.h"
#include "ui/routing/RoutingCanvasView.h"
#include "ui/routing/blocks/RoutingCanvasCardButton.h"
#include "ui/routing/blocks/RoutingCanvasHandle.h"
#include "ui/routing/blocks/RoutingCanvasPill.h"
#include "ui/routing/inspector/RoutingCanvasInspectorRules.h"
#include "ui/widgets/Contrast.h"
#include "ui/widgets/DesignPaint.h"
#include "ui/widgets/WidgetStyle.h"

#include <QAction>
#include <QApplication>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QMenu>
#include <QPainter>
#include <algorithm>

namespace olbrix {

namespace Rules = RoutingCanvasInspectorRules;

namespace {

constexpr double kSectionTop = RoutingCanvasCard::kPad + RoutingCanvasCard::kBadge + 10;
// The rows are a little shorter than a widget row so three, the more row and the pill fit.
constexpr double kRowsTop = kSectionTop + 12 + 3;
// A row and its gap take 22 + 3 = 25 points, so three rows start 0, 25 and 50 points below
// kRowsTop and the more row starts at 75.
constexpr double kRowHeight = 22;
constexpr double kRowSpacing = 3;
constexpr double kMoreHeight = 16;

// The dot spans x 7 to 12, which is why the captions beside it start at 7 + 5 + 6 = 18. It leaves
// the painter without a pen, so callers must set one before drawing text.
void paintDot(QPainter& painter, const QRectF& row, const QColor& colour)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(QRectF(7, row.center().y() - 2.5, 5, 5));
}

} // namespace

// The key's first two characters are cut off and the rest goes to the drop card. The pill, handle
// and buttons are child items and die with the card. The card holds an empty mix until set() is
// called, so nothing here may depend on the mix's contents.
RoutingCanvasMixCard::RoutingCanvasMixCard(RoutingCanvasView& root, RoutingCanvasStage& stage,
    const MixShownParts& mix, const QString& key, const QSizeF& size)
    : RoutingCanvasDropCard(stage, key, key.mid(2), size)
    , m_root(root)
    , m_mix(mix)
    , m_pill(new RoutingCanvasPill(size.width() - 2 * kPad, this))
    , m_handle(new RoutingCanvasHandle(this))
    , m_addRow(new RoutingCanvasCardButton(QSizeF(size.width() - 2 * kPad, kRowHeight), {}, this))
    , m_moreRow(new RoutingCanvasCardButton(QSizeF(size.width() - 2 * kPad, kMoreHeight), {}, this))
    , m_slotMenu(new QMenu)
{
    m_pill->setPos(kPad, size.height() - kPad - RoutingCanvasPill::kHeight);
    m_handle->setPos(size.width() / 2, size.height());
    m_addRow->setPos(kPad, kRowsTop);
    // The place is fixed below the last possible slot row, however many rows exist, because the
    // row is only shown when moreText() has something to say.
    m_moreRow->setPos(kPad, kRowsTop + RoutingCanvasCardText::kVisibleSlots * (kRowHeight + kRowSpacing));
    // The menu is rebuilt each time it is about to open, so device names and check marks are those
    // of that moment.
    connect(m_pill, &RoutingCanvasPill::aboutToOpen, this, &RoutingCanvasMixCard::fillOutputMenu);

    // The opacity is set first so that it dims the border, the dot and the caption together while
    // inserts are busy.
    m_addRow->setPaint([](QPainter& painter, const QRectF& rect, bool enabled) {
        painter.setOpacity(enabled ? 1.0 : 0.45);
        DesignPaint::strokeInside(
            painter, rect, 7, DesignPaint::withOpacity(Native::accent, 0.45), 0.8, { 4, 3 }, Qt::FlatCap);
        paintDot(painter, rect, DesignPaint::withOpacity(Native::plugin, 0.4));
        painter.setFont(DesignPaint::font(11.5));
        painter.setPen(WidgetStyle::readableOn(Native::accentDeep, QApplication::palette()));
        DesignPaint::drawElided(painter, rect.adjusted(7 + 5 + 6, 0, -7, 0), Qt::AlignLeft | Qt::AlignVCenter,
            QStringLiteral("Add a plug-in"));
    });
    // The id is read at the press, not captured here, since set() has not yet supplied it.
    m_addRow->setPressed([this] { m_root.requestPlugin(m_destination.id); });
    m_moreRow->setPaint([this](QPainter& painter, const QRectF& rect, bool) {
        painter.setFont(DesignPaint::font(11));
        painter.setPen(WidgetStyle::secondary(QApplication::palette()));
        DesignPaint::drawElided(painter, rect.adjusted(7, 0, -7, 0), Qt::AlignLeft | Qt::AlignVCenter,
            moreText().value_or(QString()));
    });
    m_moreRow->setPressed([this] { m_root.setFocusTo(RoutingCanvasFocus::mix(m_destination.id)); });

    connect(&m_mix.inserts, &MixInsertsModel::isBusyChanged, this,
        [this](bool busy) { m_addRow->setEnabled(!busy); });
    // The engine's latency is read when drawn; these are the moments it changes.
    connect(&m_mix.figures, &MixFiguresModel::latencyMsChanged, this, [this] { update(); });
    connect(&m_mix.run, &MixRunModel::isEngagedChanged, this, [this] { update(); });
    // The signal above reports changes only, so a card made while inserts are already busy has to
    // take its first state here.
    m_addRow->setEnabled(!m_mix.inserts.isBusy());
}

RoutingCanvasMixCard::~RoutingCanvasMixCard()
{
    // A graphics item cannot be the parent of a widget, so the menu has no owner but this card.
    delete m_slotMenu;
}

void RoutingCanvasMixCard::set(const MixDestination& destination)
{
    // Stored before anything else: subtitle(), placeRows() and the row closures all read the copy
    // rather than the argument.
    m_destination = destination;
    const bool hasOutput = !destination.outputUIDs.isEmpty();
    // Chosen outputs that are all unplugged: it goes nowhere, and says so.
    const bool lost = PresenceText::hasLostOutputs(m_mix.outputs, destination.id);
    // With no outputs chosen the pill gets the ordinary label and a false flag; with chosen
    // outputs that are all unplugged it reads "Not connected", also with false. The handle below
    // gets hasOutput alone, so for it a mix with lost outputs still has one.
    m_pill->set(lost
            ? QStringLiteral("Not connected")
            : RoutingCanvasCardText::outputLabel(destination.outputUIDs, m_root.model().outputDevices()),
        hasOutput && !lost);
    m_handle->set(RoutingCanvasDrop::mixPayload(destination.id), hasOutput,
        QStringLiteral("Drag onto an output device"));
    setFace(destination.name, subtitle(), Rules::mixSymbol(destination), Rules::mixTint(destination));
    placeRows();
    update();
}

QString RoutingCanvasMixCard::subtitle() const
{
    // Counted from the live channels, as the mix itself does not list its sources. A source routed
    // to two mixes counts once on each card.
    int feeders = 0;
    for (const auto& channel : m_mix.sources.channels())
        feeders += channel.destinationIDs.contains(m_destination.id) ? 1 : 0;
    return Rules::mixSubtitle(m_destination, feeders);
}

double RoutingCanvasMixCard::latencyMs() const
{
    return MixFigures::latencyMs(m_mix.figures, m_destination.id);
}

int RoutingCanvasMixCard::slotRowCount() const
{
    // Five inserts give three rows, one gives one, and an empty chain gives none.
    return std::min(
        static_cast<int>(m_destination.chain.slotList().size()), RoutingCanvasCardText::kVisibleSlots);
}

std::optional<QString> RoutingCanvasMixCard::moreText() const
{
    // Passes the full number of inserts, not the number left over after the visible rows.
    return RoutingCanvasCardText::moreText(static_cast<int>(m_destination.chain.slotList().size()));
}

// Keeps the buttons it can and adds or removes only at the end of the list, so a button's index,
// captured row and position stay in step. Going from three inserts to one deletes row 2, then row
// 1, and leaves row 0 untouched.
void RoutingCanvasMixCard::placeRows()
{
    const int rows = slotRowCount();
    while (m_slotRows.size() > rows)
        delete m_slotRows.takeLast();
    while (m_slotRows.size() < rows) {
        // Taken before the append, so it is the index the new button is about to get.
        const int row = static_cast<int>(m_slotRows.size());
        auto* button = new RoutingCanvasCardButton(QSizeF(size().width() - 2 * kPad, kRowHeight), {}, this);
        button->setPos(kPad, kRowsTop + row * (kRowHeight + kRowSpacing));
        // Captures the row number and looks the insert up at each paint, so a renamed, moved or
        // bypassed insert needs only a repaint.
        button->setPaint([this, row](QPainter& painter, const QRectF& rect, bool) {
            const auto& slotList = m_destination.chain.slotList();
            // set() replaces the copy before surplus rows are deleted, so a row can for a moment
            // lie past the end of the list.
            if (row >= static_cast<int>(slotList.size()))
                return;
            const InsertSlot& slot = slotList[static_cast<std::size_t>(row)];
            const QPalette palette = QApplication::palette();
            const QColor secondary = WidgetStyle::secondary(palette);
            DesignPaint::fillRounded(painter, rect, 7, WidgetStyle::quinary(palette));
            // Silenced, or loaded bypassed after a run ended: the dot says something is wrong.
            const bool warned = !m_mix.inserts.insertWarning(slot.id).isEmpty();
            // A warning outranks bypass: an insert with both gets the bad dot, while its name is
            // still struck out.
            paintDot(painter, rect,
                warned                ? Native::bad
                    : slot.isBypassed ? DesignPaint::withOpacity(secondary, 0.5)
                                      : Native::good);
            QFont font = DesignPaint::font(11.5);
            font.setStrikeOut(slot.isBypassed);
            painter.setFont(font);
            painter.setPen(slot.isBypassed ? secondary : WidgetStyle::primary(palette));
            DesignPaint::drawElided(
                painter, rect.adjusted(7 + 5 + 6, 0, -7, 0), Qt::AlignLeft | Qt::AlignVCenter, slot.name);
        });
        button->setPressed([this, row] { openSlotMenu(row); });
        m_slotRows.append(button);
    }
    // Kept buttons cannot tell that the copy behind them changed, so each one is told to repaint.
    for (auto* row : m_slotRows)
        row->update();
    // This row sits exactly where slot row 0 goes, so the two must never show together.
    m_addRow->setVisible(m_destination.chain.isEmpty());
    m_moreRow->setVisible(moreText().has_value());
    m_moreRow->update();
}

// The card keeps ownership of the menu, and the next fill for any row replaces its contents.
QMenu* RoutingCanvasMixCard::slotMenu(int row)
{
    fillSlotMenu(row);
    return m_slotMenu;
}

void RoutingCanvasMixCard::fillSlotMenu(int index)
{
    // Clearing deletes the old actions and their connections with them. It comes before the range
    // check so that a row out of range leaves an empty menu, not the previous insert's.
    m_slotMenu->clear();
    const auto& slotList = m_destination.chain.slotList();
    if (index < 0 || index >= static_cast<int>(slotList.size()))
        return;
    const InsertSlot& slot = slotList[static_cast<std::size_t>(index)];
    // Ids are copied because the actions fire later, when set() may have replaced the list that
    // slot refers into.
    const QUuid slotID = slot.id;
    const QString id = m_destination.id;
    const MixShownParts* mix = &m_mix;
    connect(m_slotMenu->addAction(QStringLiteral("Open Plug-in Window")), &QAction::triggered, this,
        [mix, slotID, id] { mix->inserts.openEditor(slotID, id); });
    connect(m_slotMenu->addAction(slot.isBypassed ? QStringLiteral("Turn On") : QStringLiteral("Bypass")),
        &QAction::triggered, this, [mix, slotID, id] { mix->inserts.toggleBypass(slotID, id); });
    // Moves are given as list positions, worked out from this row and the list's length at fill
    // time; the other actions name the insert by id.
    for (const auto& move : Rules::slotMoves(index, static_cast<int>(slotList.size())))
        connect(m_slotMenu->addAction(move.title), &QAction::triggered, this,
            [mix, move, id] { mix->inserts.moveSlot(move.from, move.to, id); });
    m_slotMenu->addSeparator();
    connect(m_slotMenu->addAction(QStringLiteral("Remove")), &QAction::triggered, this,
        [mix, slotID, id] { mix->inserts.removeSlot(slotID, id); });
}

void RoutingCanvasMixCard::openSlotMenu(int row)
{
    fillSlotMenu(row);
    RoutingCanvasCardButton* button = m_slotRows.value(row);
    // value() gives null for a row that does not exist, and without a scene and a view there is no
    // screen position to open at.
    if (!button || !scene() || scene()->views().isEmpty())
        return;
    QGraphicsView* view = scene()->views().first();
    // Maps the button's bottom left corner from item to scene, to viewport, to screen, so the menu
    // drops below the row at any scroll or zoom. popup() returns at once, so the menu must outlive
    // this call, which a member does.
    m_slotMenu->popup(view->viewport()->mapToGlobal(
        view->mapFromScene(button->mapToScene(QPointF(0, button->boundingRect().height())))));
}

void RoutingCanvasMixCard::fillOutputMenu(QMenu* menu)
{
    menu->clear();
    for (const auto& device : m_root.model().outputDevices()) {
        QAction* action = menu->addAction(DesignPaint::actionText(device.name));
        action->setCheckable(true);
        action->setChecked(m_destination.outputUIDs.contains(device.uid));
        const QString uid = device.uid;
        // "on" is the state after the click. The outputs are read again from the model here, so a
        // change made since the menu was filled is not overwritten; a mix that no longer exists
        // counts as having none.
        connect(action, &QAction::triggered, this, [this, uid](bool on) {
            const auto current = m_mix.outputs.destination(m_destination.id);
            // Sent even when nothing changes: the controller decides.
            m_mix.outputs.setOutputs(
                toggledOutputs(current ? current->outputUIDs : QStringList(), uid, on), m_destination.id);
        });
    }
}

bool RoutingCanvasMixCard::drop(const QStringList& texts)
{
    const auto reading = RoutingCanvasDrop::read(texts, RoutingCanvasDrop::kSourcePrefix);
    // Copied: each route change redraws the board.
    const QString id = m_destination.id;
    // Only missing routes are toggled, because toggling an existing one would remove it. Dropping
    // an already routed source thus changes nothing, and the drop still reports what the reading
    // accepted.
    for (const QString& source : reading.ids)
        if (!m_mix.sources.isRouted(source, id))
            m_mix.sources.toggleRoute(source, id);
    return reading.accepted;
}

void RoutingCanvasMixCard::paintContent(QPainter& painter, const QRectF& rect)
{
    const QPalette palette = QApplication::palette();
    // The right limit for the heading. The latency capsule is laid out first and moves it left, so
    // a long mix name is cut short instead of running under the figure.
    double right = rect.width() - kPad;
    const double latency = latencyMs();
    if (const auto text = RoutingCanvasCardText::latencyText(latency)) {
        painter.setFont(WidgetStyle::caption2Mono());
        // Text 30 points wide gives a capsule of 44, with 7 points on each side.
        const double width = painter.fontMetrics().horizontalAdvance(*text) + 14;
        // A font 12 points high keeps the minimum of 16, while one 18 points high gives 20. The
        // capsule stays centred on the badge either way.
        const double height = std::max(16.0, painter.fontMetrics().height() + 2.0);
        const QRectF capsule(right - width, kPad + kBadge / 2 - height / 2, width, height);
        DesignPaint::fillRounded(painter, capsule, height / 2, WidgetStyle::quinary(palette));
        const QColor window = palette.color(QPalette::Window);
        // The contrast check needs the colour the eye sees, so the fill is worked out over the
        // window colour twice, one layer upon the other.
        const QColor capsuleShown = Contrast::shownOver(
            WidgetStyle::quinary(palette), Contrast::shownOver(WidgetStyle::quinary(palette), window));
        painter.setPen(Contrast::readableOver(RoutingCanvasCardText::isLatencyHigh(latency)
                ? WidgetStyle::orange
                : WidgetStyle::secondary(palette),
            capsuleShown));
        painter.drawText(capsule, Qt::AlignCenter, *text);
        right = capsule.left() - 6;
    }
    paintHeading(painter, Rules::mixSymbol(m_destination), Rules::mixTint(m_destination), m_destination.name,
        subtitle(), right);

    // Only the section caption is painted here; the rows below it are child items that draw
    // themselves on top of the card.
    painter.setFont(DesignPaint::font(10.5, QFont::DemiBold));
    painter.setPen(WidgetStyle::tertiary(palette));
    painter.drawText(QRectF(kPad, kSectionTop, rect.width() - 2 * kPad, 12), Qt::AlignLeft | Qt::AlignVCenter,
        QStringLiteral("Plug-ins"));
}

} // namespace olbrix
