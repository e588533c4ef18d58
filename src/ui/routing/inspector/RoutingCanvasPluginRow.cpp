/*
 * One row of a mix's plug-in list: name, maker or warning, an open button, a bypass switch, a
 * remove button and a context menu for reordering. `set` stores which slot the row stands for and
 * updates the widgets; the handlers pass that slot, or its position, to the inserts model. The row
 * does not change its own look after a click, but waits for the next `set`.
 */
#include "ui/routing/inspector/RoutingCanvasPluginRow.h"

#include "app/chain/MixInsertsModel.h"
#include "core/InsertSlot.h"
#include "ui/routing/blocks/RoutingCanvasSwitch.h"
#include "ui/routing/inspector/RoutingCanvasInspectorRules.h"
#include "ui/symbols/Symbols.h"
#include "ui/widgets/DesignPaint.h"
#include "ui/widgets/PaletteFollow.h"
#include "ui/widgets/WidgetStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

namespace olbrix {

// Connections are made once and read `m_slotID` when clicked, so they follow whichever slot `set`
// named last. The row has to be given a slot before its buttons mean anything; its destination is
// fixed for life.
RoutingCanvasPluginRow::RoutingCanvasPluginRow(
    MixInsertsModel& inserts, QString destinationID, QWidget* parent)
    : QWidget(parent)
    , m_inserts(inserts)
    , m_destinationID(std::move(destinationID))
    , m_name(new QLabel(this))
    , m_maker(new QLabel(this))
    , m_open(new QPushButton(QStringLiteral("Open"), this))
    , m_active(new RoutingCanvasSwitch({ 26, 15 }, this))
    , m_remove(new QToolButton(this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(13, 9, 13, 9);
    row->setSpacing(9);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    m_name->setFont(DesignPaint::font(12.5));
    // Plain text keeps a plug-in name holding markup characters from being rendered as rich text.
    m_name->setTextFormat(Qt::PlainText);
    // With the width hint ignored, a long name cannot widen the row; the label takes what the
    // stretch leaves it.
    m_name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_maker->setFont(WidgetStyle::caption2());
    m_maker->setTextFormat(Qt::PlainText);
    m_maker->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    PaletteFollow::textColour(*m_maker, WidgetStyle::secondary);
    texts->addWidget(m_name);
    texts->addWidget(m_maker);
    row->addLayout(texts, 1);
    row->addSpacing(4);
    m_open->setFont(DesignPaint::font(11));
    row->addWidget(m_open, 0, Qt::AlignVCenter);
    row->addWidget(m_active, 0, Qt::AlignVCenter);
    m_remove->setAutoRaise(true);
    PaletteFollow::follow(*m_remove, [remove = m_remove] {
        remove->setIcon(
            Symbols::icon(QStringLiteral("xmark"), WidgetStyle::primary(PaletteFollow::active(*remove)), 9));
    });
    row->addWidget(m_remove, 0, Qt::AlignVCenter);
    setContextMenuPolicy(Qt::CustomContextMenu);

    connect(m_open, &QPushButton::clicked, this, [this] { m_inserts.openEditor(m_slotID, m_destinationID); });
    connect(m_active, &QAbstractButton::clicked, this,
        [this] { m_inserts.toggleBypass(m_slotID, m_destinationID); });
    connect(
        m_remove, &QToolButton::clicked, this, [this] { m_inserts.removeSlot(m_slotID, m_destinationID); });
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (QMenu* menu = makeMenu()) {
            // `popup` returns at once, so the menu cannot be deleted here. Without this attribute
            // each closed menu would live on as a child of the row.
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(mapToGlobal(at));
        }
    });
}

void RoutingCanvasPluginRow::set(const InsertSlot& slot, int index, int count)
{
    // The buttons act by slot id, but the menu works by position, so index and count must be set
    // again whenever the chain changes.
    m_slotID = slot.id;
    m_index = index;
    m_count = count;
    if (m_name->text() != slot.name)
        m_name->setText(slot.name);
    // The font is replaced only when the bypass state differs, which spares a layout pass on
    // refreshes that change nothing.
    if (m_name->font().strikeOut() != slot.isBypassed) {
        QFont font = m_name->font();
        font.setStrikeOut(slot.isBypassed);
        m_name->setFont(font);
    }
    // What is wrong with the insert takes its maker's place.
    const QString warning = m_inserts.insertWarning(slot.id);
    const QString second = warning.isEmpty() ? slot.manufacturer : QStringLiteral("\u26A0 ") + warning;
    if (m_maker->text() != second)
        m_maker->setText(second);
    m_name->setToolTip(warning.isEmpty() ? QString() : DesignPaint::plainToolTip(warning));
    // `setChecked` does not emit `clicked`, so showing the state does not toggle the bypass again.
    // The switch is the inverse of the flag: on means not bypassed.
    m_active->setChecked(!slot.isBypassed);
    m_active->setToolTip(
        DesignPaint::plainToolTip(slot.isBypassed ? QStringLiteral("Bypassed") : QStringLiteral("Active")));
    m_remove->setToolTip(DesignPaint::plainToolTip(QStringLiteral("Remove ") + slot.name));
}

// Gives null when there is nowhere to move, as for a single plug-in, and then no menu opens.
// Otherwise the menu is a child of the row, and the caller arranges for its earlier deletion.
QMenu* RoutingCanvasPluginRow::makeMenu()
{
    const auto moves = RoutingCanvasInspectorRules::slotMoves(m_index, m_count);
    if (moves.isEmpty())
        return nullptr;
    auto* menu = new QMenu(this);
    for (const auto& move : moves) {
        const int from = move.from;
        const int to = move.to;
        menu->addAction(
            move.title, this, [this, from, to] { m_inserts.moveSlot(from, to, m_destinationID); });
    }
    return menu;
}

} // namespace olbrix
