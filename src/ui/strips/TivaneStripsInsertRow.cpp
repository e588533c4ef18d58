/*
 * Builds both faces of an insert row once, the controls of a filled slot and the empty-slot
 * button, and switches between them by visibility. set() stores the content in m_row, and the
 * click handlers, the button accessors and paintEvent all read it from there when they run, so new
 * content needs no reconnecting. Clicks leave through the callbacks in m_actions; the row changes
 * no insert itself. Call set() before the row is shown, since the constructor hides neither face.
 */
#include "ui/strips/TivaneStripsInsertRow.h"

#include "ui/palettes/Native.h"
#include "ui/palettes/Tivane.h"
#include "ui/strips/TivaneStripsLook.h"
#include "ui/strips/TivaneStripsPageWidgets.h"
#include "ui/strips/TivaneStripsPaint.h"
#include "ui/strips/TivaneStripsText.h"
#include "ui/widgets/Contrast.h"
#include "ui/widgets/KeyboardButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace olbrix {

using TivaneStripsLook::withOpacity;

TivaneStripsInsertRow::TivaneStripsInsertRow(Actions actions, QWidget* parent)
    : QWidget(parent)
    , m_actions(std::move(actions))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(9, 7, 9, 7);
    row->setSpacing(7);
    m_letter = tivaneStripsLabel({}, TivaneStripsPaint::font(9.5, QFont::Normal, true),
        Contrast::readableOver(withOpacity(Tivane::dim, 0.75), Tivane::raised, Contrast::kSmallText), this);
    m_letter->setFixedWidth(9);
    // The letter ignores the mouse, so a click on it reaches the row beneath.
    m_letter->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(m_letter);

    m_name = tivaneStripsLinkButton({}, 11.5, Tivane::text, true, this);
    // Reads the button's look, drops its padding and sets it back, so everything else the link
    // button was built with stays as it was.
    m_name->setLook([&] {
        auto look = m_name->look();
        look.padding = {};
        return look;
    }());
    connect(m_name, &QAbstractButton::clicked, this, [this] {
        // The id is taken at the click, so it belongs to the slot the row holds now; an empty row
        // does nothing.
        if (m_row.slot)
            m_actions.open(m_row.slot->id);
    });
    row->addWidget(m_name, 1);
    m_up = new TivaneStripsIconButton(QStringLiteral("\u2191"), this);
    connect(m_up, &QAbstractButton::clicked, this, [this] { m_actions.move(m_row.index, m_row.index - 1); });
    m_down = new TivaneStripsIconButton(QStringLiteral("\u2193"), this);
    // The target is a gap between rows, not a final index: from row 1, up passes 0 and down passes
    // 3, the gap after row 2. Neither handler checks the bounds; canMoveUp and canMoveDown do, by
    // disabling the buttons at the ends.
    connect(
        m_down, &QAbstractButton::clicked, this, [this] { m_actions.move(m_row.index, m_row.index + 2); });
    m_bypass = new TivaneStripsIconButton(QStringLiteral("\u00D8"), this);
    connect(m_bypass, &QAbstractButton::clicked, this, [this] {
        if (m_row.slot)
            m_actions.bypass(m_row.slot->id);
    });
    m_remove = new TivaneStripsIconButton(QStringLiteral("\u00D7"), this);
    connect(m_remove, &QAbstractButton::clicked, this, [this] {
        if (m_row.slot)
            m_actions.remove(m_row.slot->id);
    });
    for (QWidget* button : { m_up, m_down, m_bypass, m_remove })
        row->addWidget(button);

    m_empty = tivaneStripsLinkButton(QStringLiteral("empty slot"), 11.5,
        Contrast::readableOver(withOpacity(Tivane::dim, 0.6), Tivane::raised), true, this);
    m_empty->setLook([&] {
        auto look = m_empty->look();
        look.padding = {};
        return look;
    }());
    connect(m_empty, &QAbstractButton::clicked, this, [this] { m_actions.requestPlugin(); });
    // Bare text: the row wears their focus ring.
    for (QAbstractButton* button :
        { static_cast<QAbstractButton*>(m_name), static_cast<QAbstractButton*>(m_empty) })
        KeyboardButton::setUp(*button, *this, 7);
    row->addWidget(m_empty, 1);
}

void TivaneStripsInsertRow::set(const TivaneStripsInsertRowContent& row, bool busy)
{
    // Stored first, because the handlers and paintEvent work from this copy and not from the
    // labels.
    m_row = row;
    m_letter->setText(row.letter);
    const bool filled = row.slot.has_value();
    for (QWidget* widget : std::initializer_list<QWidget*> { m_name, m_up, m_down, m_bypass, m_remove })
        widget->setVisible(filled);
    m_empty->setVisible(!filled);
    // Only the empty slot waits while busy; the controls of a filled row stay usable.
    m_empty->setEnabled(!busy);
    // An empty row skips this, so its hidden controls keep their old look until the next slot sets
    // all of it again.
    if (filled) {
        const InsertSlot& slot = *row.slot;
        auto look = m_name->look();
        look.font = TivaneStripsPaint::font(11.5);
        // Set on every call, not just for a bypassed slot, so the strike-out goes when the bypass
        // ends.
        look.font.setStrikeOut(slot.isBypassed);
        // A warning outranks bypass in the colour: a bypassed slot with a warning is drawn in the
        // warning colour but still struck out.
        look.text = !row.warning.isEmpty() ? Tivane::warn : slot.isBypassed ? Tivane::dim : Tivane::text;
        m_name->setLook(look);
        m_name->setText(row.warning.isEmpty() ? slot.name : QStringLiteral("\u26A0 ") + slot.name);
        m_name->setToolTip(TivaneStripsPaint::plainToolTip(row.warning.isEmpty()
                ? QStringLiteral("Open %1 \u2014 %2").arg(slot.name, slot.manufacturer)
                : slot.name + QStringLiteral(": ") + row.warning));
        m_up->setEnabled(row.canMoveUp);
        m_down->setEnabled(row.canMoveDown);
        m_bypass->setTint(slot.isBypassed ? Tivane::warn : Tivane::dim);
    }
    // The background and border depend on m_row too, so the row itself must be repainted along
    // with its children.
    update();
}

QString TivaneStripsInsertRow::letter() const
{
    return m_letter->text();
}

QAbstractButton* TivaneStripsInsertRow::nameButton() const
{
    // Null while the row is empty, as emptyButton() is while it is filled, so callers get just the
    // button on show.
    return m_row.slot ? m_name : nullptr;
}

QAbstractButton* TivaneStripsInsertRow::emptyButton() const
{
    return m_row.slot ? nullptr : m_empty;
}

void TivaneStripsInsertRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF box(rect());
    const bool filled = m_row.slot.has_value();
    // A bypassed slot gets the empty row's darker fill but keeps the solid plug-in border, which
    // tells it from the dashed empty socket.
    const bool active = filled && !m_row.slot->isBypassed;
    TivaneStripsPaint::fillRounded(painter, box, 7, active ? Tivane::raised : Tivane::bg);
    if (filled)
        TivaneStripsPaint::strokeInside(painter, box, 7, withOpacity(Native::plugin, 0.3), 1.0);
    else
        TivaneStripsPaint::strokeInside(painter, box, 7, Tivane::line, 1.0, TivaneStripsPaint::kSlotDash);
}

} // namespace olbrix
