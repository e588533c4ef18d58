/*
 * Draws the panel common to the strips and turns clicks and keys on it into `selectRequested`. Its
 * content lies between two painted layers: the panel fill beneath and a border child above, which
 * also carries the focus ring. The card only asks to be selected; its look changes when the owner
 * calls `setChrome`. The shadow falls outside the card's own rectangle, so the holding row paints
 * it and the card has to ask for that area to be repainted.
 */
#include "ui/strips/TivaneStripsCard.h"

#include "ui/palettes/Tivane.h"
#include "ui/strips/TivaneStripsLook.h"
#include "ui/strips/TivaneStripsPaint.h"
#include "ui/widgets/FocusRing.h"
#include "ui/widgets/ReadingOrder.h"

#include <QChildEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace olbrix {

namespace {
constexpr double kRadius = 10.0;
constexpr double kBorderWidth = 1.5;
} // namespace

// The border lies over the card's content, so it is a child kept on top that lets clicks through.
class TivaneStripsCardBorder final : public QWidget {
public:
    explicit TivaneStripsCardBorder(TivaneStripsCard* card)
        : QWidget(card)
        , m_card(card)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const auto edge
            = TivaneStripsLook::cardBorder(m_card->tint(), m_card->isSelected(), m_card->isStranded());
        TivaneStripsPaint::strokeInside(painter, QRectF(rect()), kRadius, edge.colour, kBorderWidth,
            edge.dashed ? TivaneStripsPaint::kCardDash : QVector<qreal> {});
        // Inside the border, which may already be the accent of a selected strip.
        if (m_card->hasFocus())
            FocusRing::paint(painter, QRectF(rect()).adjusted(3, 3, -3, -3), kRadius - 3);
    }

private:
    TivaneStripsCard* m_card;
};

TivaneStripsCard::TivaneStripsCard(const QColor& tint, QWidget* parent)
    : QWidget(parent)
    , m_tint(tint)
{
    setFixedSize(kWidth, kHeight);
    setFocusPolicy(Qt::TabFocus);
    ReadingOrder::readAsBlock(this);
    // Adding this child already calls `childEvent`, while `m_border` is still null; the check
    // there relies on the null default.
    m_border = new TivaneStripsCardBorder(this);
    m_border->setGeometry(rect());
}

void TivaneStripsCard::setChrome(const QColor& tint, bool isSelected, bool isStranded)
{
    if (tint == m_tint && isSelected == m_isSelected && isStranded == m_isStranded)
        return;
    const bool shadowChanged = isSelected != m_isSelected;
    m_tint = tint;
    m_isSelected = isSelected;
    m_isStranded = isStranded;
    update();
    m_border->update();
    // The shadow lies outside this widget, so `update()` above cannot refresh it. A selected
    // card's shadow reaches 8 points past the sides and 15 below, within the margins of 24 and 32
    // used here.
    if (shadowChanged && window())
        window()->update(QRect(mapTo(window(), QPoint(0, 0)), size()).adjusted(-24, -24, 24, 32));
}

void TivaneStripsCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    TivaneStripsPaint::fillRounded(painter, QRectF(rect()), kRadius, Tivane::panel);
}

void TivaneStripsCard::resizeEvent(QResizeEvent* event)
{
    m_border->setGeometry(rect());
    QWidget::resizeEvent(event);
}

void TivaneStripsCard::childEvent(QChildEvent* event)
{
    QWidget::childEvent(event);
    // A child added later would otherwise be stacked over the border and hide it.
    if (event->added() && m_border)
        m_border->raise();
}

void TivaneStripsCard::mousePressEvent(QMouseEvent* event)
{
    // Another button pressed in between clears the flag, so the left release that follows does not
    // select.
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void TivaneStripsCard::mouseReleaseEvent(QMouseEvent* event)
{
    // Dragging off the card before letting go cancels the click.
    const bool tapped
        = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    if (tapped)
        emit selectRequested();
}

void TivaneStripsCard::keyPressEvent(QKeyEvent* event)
{
    // Enter on the keypad carries the keypad modifier, which must not count as a held modifier
    // key.
    const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const bool press
        = event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!press || modifiers != Qt::NoModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    // A held key selects once; its repeats are swallowed here rather than passed to the parent.
    if (!event->isAutoRepeat())
        emit selectRequested();
}

void TivaneStripsCard::focusInEvent(QFocusEvent* event)
{
    // The focus ring is painted by the border child, so that is the widget to refresh.
    m_border->update();
    QWidget::focusInEvent(event);
}

void TivaneStripsCard::focusOutEvent(QFocusEvent* event)
{
    m_border->update();
    QWidget::focusOutEvent(event);
}

void paintTivaneStripsCardShadow(QPainter& painter, const QRect& rect, bool isSelected)
{
    // A blur drawn as rings of falling opacity around the card, moved down by its offset.
    const double opacity = isSelected ? 0.55 : 0.40;
    const int radius = isSelected ? 16 : 10;
    const int offset = isSelected ? 7 : 4;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF base = QRectF(rect).translated(0, offset);
    const int rings = radius / 2;
    for (int i = rings; i >= 1; --i) {
        // Selected, the 8 rings grow from -6 to 8 points in steps of 2; otherwise 5 rings grow
        // from -3 to 5. They overlap, so the shadow is darkest near the card and fades outwards.
        const double grow = i * 2.0 - radius / 2.0;
        const double alpha = opacity / rings;
        painter.setBrush(QColor(0, 0, 0, static_cast<int>(alpha * 255)));
        painter.drawRoundedRect(base.adjusted(-grow, -grow, grow, grow), kRadius + grow, kRadius + grow);
    }
    painter.restore();
}

void TivaneStripsCardRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    for (TivaneStripsCard* card : findChildren<TivaneStripsCard*>()) {
        if (!card->isVisibleTo(this))
            continue;
        // Cards may sit several levels down, so their position is mapped into this row's
        // coordinates.
        const QRect at(card->mapTo(this, QPoint(0, 0)), card->size());
        paintTivaneStripsCardShadow(painter, at, card->isSelected());
    }
}

} // namespace olbrix
