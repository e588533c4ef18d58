/*
 * Gives the plain row and the menu row one look: both store their content and hand it to the same
 * paint function, which works from that content and a rectangle alone. New content equal to the
 * old is ignored; otherwise it is stored before the repaint is asked for. The plain row also
 * switches its mouse and keyboard behaviour with the content's action, while the menu row can
 * always be pressed.
 */
#include "ui/strips/TivaneStripsSlotRow.h"

#include "ui/palettes/Tivane.h"
#include "ui/strips/TivaneStripsLook.h"
#include "ui/strips/TivaneStripsPaint.h"
#include "ui/widgets/Contrast.h"
#include "ui/widgets/KeyboardButton.h"

#include <QMenu>
#include <QPainter>

namespace olbrix {

namespace {
constexpr int kRowHeight = 17;
constexpr double kSlotRadius = 3.0;
} // namespace

void paintTivaneStripsSlotPlate(QPainter& painter, const QRectF& rect, const TivaneStripsSlotRowContent& row)
{
    using namespace TivaneStripsPaint;
    const auto colours = TivaneStripsLook::slotRow(row.tint, row.filled, row.dimmed, row.alert);
    fillRounded(painter, rect, kSlotRadius, colours.fill);
    strokeInside(painter, rect, kSlotRadius, colours.edge.colour, 1.0,
        colours.edge.dashed ? kSlotDash : QVector<qreal> {});

    QRectF content = rect.adjusted(4, 0, -4, 0);
    // The painter belongs to the caller, so the font and pen changed below are put back at the
    // end.
    painter.save();
    painter.setFont(TivaneStripsPaint::font(8.5, QFont::Normal, true));
    painter.setPen(Contrast::readableOver(
        TivaneStripsLook::withOpacity(Tivane::dim, 0.75), colours.fill, Contrast::kSmallText));
    painter.drawText(QRectF(content.left(), content.top(), 15, content.height()),
        Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, row.letter);
    // The letter has a fixed column, so labels line up from row to row: each starts at 4 + 15 + 4
    // = 23 from the plate's left edge.
    content.setLeft(content.left() + 15 + 4);

    if (row.trailing) {
        painter.setFont(TivaneStripsPaint::font(8.5, QFont::Normal, true));
        const double width = painter.fontMetrics().horizontalAdvance(*row.trailing);
        painter.setPen(Contrast::readableOver(
            TivaneStripsLook::withOpacity(Tivane::warn, 0.85), colours.fill, Contrast::kSmallText));
        painter.drawText(QRectF(content.right() - width, content.top(), width, content.height()),
            Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, *row.trailing);
        // The label gives way to the trailing text: on a plate 140 wide, a trailing text of 20
        // fills 116 to 136 and the label ends at 112.
        content.setRight(content.right() - width - 4);
    }
    painter.setFont(TivaneStripsPaint::font(10));
    painter.setPen(colours.label);
    drawElided(painter, content, Qt::AlignLeft | Qt::AlignVCenter, row.label);
    painter.restore();
}

TivaneStripsSlotRow::TivaneStripsSlotRow(QWidget* parent)
    : QAbstractButton(parent)
{
    setFixedHeight(kRowHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    KeyboardButton::setUp(*this, kSlotRadius);
    // A row that does nothing is neither clicked nor reached by Tab.
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TivaneStripsSlotRow::setContent(const TivaneStripsSlotRowContent& content)
{
    if (content == m_content)
        return;
    m_content = content;
    setText(content.label);
    const bool acts = content.action != TivaneStripsSlotRowContent::Action::none;
    // Mouse and focus follow the action together, so a row that can be clicked can also be reached
    // by Tab, and one without an action by neither.
    setAttribute(Qt::WA_TransparentForMouseEvents, !acts);
    setFocusPolicy(acts ? Qt::TabFocus : Qt::NoFocus);
    update();
}

QSize TivaneStripsSlotRow::sizeHint() const
{
    return { 140, kRowHeight };
}

void TivaneStripsSlotRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintTivaneStripsSlotPlate(painter, QRectF(rect()), m_content);
}

TivaneStripsMenuRow::TivaneStripsMenuRow(QWidget* parent)
    : QToolButton(parent)
{
    setFixedHeight(kRowHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    KeyboardButton::setUp(*this, kSlotRadius);
    // The menu opens on the press itself, with no separate default action.
    setPopupMode(QToolButton::InstantPopup);
    // setMenu() takes no ownership; the menu is freed with the row because the row is its parent.
    // It starts empty.
    setMenu(new QMenu(this));
}

void TivaneStripsMenuRow::setContent(const TivaneStripsSlotRowContent& content)
{
    if (content == m_content)
        return;
    m_content = content;
    // The button's text goes through actionText(), while the plate is painted from the label as
    // given.
    setText(TivaneStripsPaint::actionText(content.label));
    update();
}

QSize TivaneStripsMenuRow::sizeHint() const
{
    return { 140, kRowHeight };
}

void TivaneStripsMenuRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintTivaneStripsSlotPlate(painter, QRectF(rect()), m_content);
}

} // namespace olbrix
