/*
 * Builds the inspector's rows from child labels, whose text the layouts place, and from shapes and
 * button texts painted by hand. Setters store the new values and ask for a repaint, and painting
 * reads nothing but that stored state and the widget's size and enabled state. Where a layout and
 * a paint method share a widget, the layout's margins keep the labels off the painted parts, so
 * the numbers in both must change together. Sizes that depend on a font are measured with the same
 * font that is later painted.
 */
#include "ui/strips/TivaneStripsPageWidgets.h"

#include "ui/palettes/Tivane.h"
#include "ui/strips/TivaneStripsLook.h"
#include "ui/strips/TivaneStripsPaint.h"
#include "ui/strips/TivaneStripsText.h"
#include "ui/widgets/Contrast.h"
#include "ui/widgets/KeyboardButton.h"
#include "ui/widgets/WrappedText.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <cmath>

namespace olbrix {

using TivaneStripsLook::withOpacity;

TivaneStripsPageHeader::TivaneStripsPageHeader(QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* row = new QHBoxLayout(this);
    // The mark square is painted, not laid out, so the left margin reserves its 34 points and a
    // gap of 11: the labels start at 45.
    row->setContentsMargins(34 + 11, 0, 0, 4);
    row->setSpacing(0);
    auto* words = new QVBoxLayout;
    words->setSpacing(3);
    m_name = tivaneStripsLabel({}, TivaneStripsPaint::font(13.5, QFont::DemiBold), Tivane::text, this);
    m_kind = tivaneStripsLabel({}, TivaneStripsPaint::font(10, QFont::Normal, true), Tivane::dim, this);
    words->addWidget(m_name);
    words->addWidget(m_kind);
    // The stretch takes spare height, so both lines stay at the top beside the square.
    words->addStretch(1);
    row->addLayout(words, 1);
    // The labels alone may be shorter than the square, so the minimum of 42 keeps its 38 points
    // and the 4 below from being cut off.
    setMinimumHeight(38 + 4);
}

void TivaneStripsPageHeader::set(
    const QString& mark, const QColor& tint, const QString& name, const QString& kind)
{
    m_mark = mark;
    m_tint = tint;
    m_name->setText(name);
    m_kind->setText(kind);
    // The labels repaint themselves when their text changes; this call is for the mark and tint,
    // which paintEvent draws.
    update();
}

QString TivaneStripsPageHeader::name() const
{
    return m_name->text();
}

QString TivaneStripsPageHeader::kind() const
{
    return m_kind->text();
}

void TivaneStripsPageHeader::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF square(0, 0, 34, 38);
    QPainterPath clip;
    clip.addRoundedRect(square, 6, 6);
    painter.save();
    // Clipping makes the fill and the bar follow the rounded corners. It is undone before the
    // outline, which is then drawn over their edges at full width.
    painter.setClipPath(clip);
    painter.fillRect(square, Tivane::raised);
    painter.fillRect(QRectF(0, square.bottom() - 4, square.width(), 4), m_tint);
    painter.setFont(TivaneStripsPaint::font(9, QFont::DemiBold, true));
    painter.setPen(m_tint);
    // The text is centred in the 34 points above the bar, not in the whole 38-point square.
    painter.drawText(QRectF(0, 0, square.width(), square.height() - 4), Qt::AlignCenter, m_mark);
    painter.restore();
    TivaneStripsPaint::strokeInside(painter, square, 6, Tivane::lineSoft, 1.0);
}

TivaneStripsSection::TivaneStripsSection(const QString& title, QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum); // extra height goes below the page
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* heading = new QHBoxLayout;
    m_title
        = tivaneStripsLabel(title, TivaneStripsPaint::font(9.5, QFont::Normal, true, 1.1), Tivane::dim, this);
    heading->addWidget(m_title);
    heading->addStretch(1);
    m_trailing = tivaneStripsLabel({}, TivaneStripsPaint::font(9.5, QFont::Normal, true), Tivane::warn, this);
    // Hidden until setTrailing() gets a text, so an empty label takes no room in the heading.
    m_trailing->hide();
    heading->addWidget(m_trailing);
    column->addLayout(heading);
    // The section adds no rows itself: callers put them into this layout through rows().
    m_rows = new QVBoxLayout;
    m_rows->setSpacing(3);
    column->addLayout(m_rows);
}

void TivaneStripsSection::setTrailing(const QString& trailing)
{
    m_trailing->setText(trailing);
    m_trailing->setVisible(!trailing.isEmpty());
}

QString TivaneStripsSection::title() const
{
    return m_title->text();
}

QString TivaneStripsSection::trailing() const
{
    // Asks whether the label is hidden within the section, not whether it is on screen.
    // isVisible() would be false while the page itself is not shown and would lose a text that is
    // set.
    return m_trailing->isVisibleTo(this) ? m_trailing->text() : QString();
}

TivaneStripsPlateButton::TivaneStripsPlateButton(const QString& text, const Look& look, QWidget* parent)
    : QAbstractButton(parent)
    , m_look(look)
{
    setText(text);
    KeyboardButton::setUp(*this, look.radius);
    setSizePolicy(look.fullWidth ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void TivaneStripsPlateButton::setLook(const Look& look)
{
    if (look == m_look)
        return;
    m_look = look;
    // Font and padding feed sizeHint(), so the layout must ask for the size again before the
    // repaint is right.
    updateGeometry();
    update();
}

QSize TivaneStripsPlateButton::sizeHint() const
{
    const QFontMetricsF metrics(m_look.font);
    const auto& p = m_look.padding;
    // Rounded up so that the text still fits: an advance of 40.2 with paddings of 12 and 12 gives
    // 64.2, hence 65. At 64 the label would be cut with an ellipsis.
    return { static_cast<int>(std::ceil(metrics.horizontalAdvance(text()) + p.left() + p.right())),
        static_cast<int>(std::ceil(metrics.height() + p.top() + p.bottom())) };
}

QSize TivaneStripsPlateButton::minimumSizeHint() const
{
    // A full-width button may be squeezed to any width, its text then being elided; the others
    // keep room for their whole text.
    return m_look.fullWidth ? QSize(0, sizeHint().height()) : sizeHint();
}

void TivaneStripsPlateButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The opacity covers the plate, edge and text alike, so a disabled button fades as one piece.
    painter.setOpacity(isEnabled() ? 1.0 : 0.5);
    const QRectF box(rect());
    // A default QColor is invalid, so a look that leaves fill and edge unset shows its text alone.
    if (m_look.fill.isValid())
        TivaneStripsPaint::fillRounded(painter, box, m_look.radius, m_look.fill);
    if (m_look.edge.isValid())
        TivaneStripsPaint::strokeInside(painter, box, m_look.radius, m_look.edge, 1.0);
    painter.setFont(m_look.font);
    painter.setPen(m_look.text);
    const auto alignment
        = static_cast<int>((m_look.fullWidth ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter);
    TivaneStripsPaint::drawElided(painter, box.marginsRemoved(QMarginsF(m_look.padding)), alignment, text());
}

TivaneStripsPickerRow::TivaneStripsPickerRow(QWidget* parent)
    : QAbstractButton(parent)
{
    KeyboardButton::setUp(*this, 7);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void TivaneStripsPickerRow::set(const QString& name, const QString& tag, bool isOn, const QColor& tint)
{
    if (text() == name && m_tag == tag && m_isOn == isOn && m_tint == tint)
        return;
    // The name is kept as the button's own text, which paintEvent reads back and Qt offers to
    // assistive tools.
    setText(name);
    m_tag = tag;
    m_isOn = isOn;
    m_tint = tint;
    update();
}

QSize TivaneStripsPickerRow::sizeHint() const
{
    const QFontMetricsF metrics(TivaneStripsPaint::font(12));
    // The vertical policy is fixed, so this height is the row's height: a font height of 15 gives
    // 31. The 200 is only a preferred width, as the row expands.
    return { 200, static_cast<int>(std::ceil(metrics.height() + 16)) };
}

void TivaneStripsPickerRow::paintEvent(QPaintEvent*)
{
    using namespace TivaneStripsPaint;
    QPainter painter(this);
    const QRectF box(rect());
    fillRounded(painter, box, 7, m_isOn ? Tivane::raised : Tivane::bg);
    strokeInside(painter, box, 7, m_isOn ? withOpacity(m_tint, 0.4) : Tivane::line, 1.0);
    QRectF content = box.adjusted(10, 0, -10, 0);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_isOn ? m_tint : Tivane::lineSoft);
    painter.drawEllipse(QRectF(content.left(), content.center().y() - 3, 6, 6));
    // The name starts after the 6-point dot and a gap of 9, at 10 + 6 + 9 = 25 from the row's left
    // edge.
    content.setLeft(content.left() + 6 + 9);
    painter.setFont(TivaneStripsPaint::font(9, QFont::Normal, true));
    const double tagWidth = QFontMetricsF(painter.font()).horizontalAdvance(m_tag);
    // The background is chosen by the same condition as the fill above; the two must stay in step
    // for the contrast to be judged rightly.
    painter.setPen(
        Contrast::readableOver(withOpacity(Tivane::dim, 0.8), m_isOn ? Tivane::raised : Tivane::bg));
    painter.drawText(content, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, m_tag);
    // The tag is placed first and never cut; the name gets what is left. In a row 200 wide with a
    // tag of 30, the name runs from 25 to 190 - 30 - 4 = 156.
    content.setRight(content.right() - tagWidth - 4);
    painter.setFont(TivaneStripsPaint::font(12));
    painter.setPen(m_isOn ? Tivane::text : Tivane::dim);
    drawElided(painter, content, Qt::AlignLeft | Qt::AlignVCenter, text());
}

TivaneStripsIconButton::TivaneStripsIconButton(const QString& glyph, QWidget* parent)
    : QAbstractButton(parent)
    , m_tint(Tivane::dim)
{
    setText(glyph);
    setFixedSize(15, 15);
    KeyboardButton::setUp(*this, 3);
}

void TivaneStripsIconButton::setTint(const QColor& tint)
{
    if (tint == m_tint)
        return;
    m_tint = tint;
    update();
}

void TivaneStripsIconButton::changeEvent(QEvent* event)
{
    // paintEvent picks its opacity from the enabled state, so a change of that state needs a
    // repaint. The base class still gets each event.
    if (event->type() == QEvent::EnabledChange)
        update();
    QAbstractButton::changeEvent(event);
}

void TivaneStripsIconButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setOpacity(isEnabled() ? 1.0 : 0.3);
    painter.setFont(TivaneStripsPaint::font(11, QFont::Normal, true));
    painter.setPen(m_tint);
    painter.drawText(rect(), Qt::AlignCenter, text());
}

TivaneStripsReadoutRow::TivaneStripsReadoutRow(const QString& key, QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(11, 9, 11, 9);
    row->setSpacing(10);
    m_key = tivaneStripsLabel(key, TivaneStripsPaint::font(11.5), Tivane::dim, this);
    row->addWidget(m_key);
    // The stretch pushes the value to the right edge and leaves the key at the left.
    row->addStretch(1);
    m_value = tivaneStripsLabel({}, TivaneStripsPaint::font(11, QFont::Normal, true), Tivane::text, this);
    row->addWidget(m_value);
}

void TivaneStripsReadoutRow::setValue(const QString& value, const QColor& tint)
{
    m_value->setText(value);
    setTivaneStripsLabelColour(m_value, tint);
}

QString TivaneStripsReadoutRow::key() const
{
    return m_key->text();
}

QString TivaneStripsReadoutRow::value() const
{
    return m_value->text();
}

QColor TivaneStripsReadoutRow::tint() const
{
    // The row keeps no colour of its own, so the tint is read from the value label's palette.
    return m_value->palette().color(QPalette::WindowText);
}

void TivaneStripsReadoutRow::paintEvent(QPaintEvent*)
{
    // The temporary painter ends with this statement, before the child labels paint themselves
    // over the fill.
    QPainter(this).fillRect(rect(), Tivane::raised);
}

TivaneStripsNoteBox::TivaneStripsNoteBox(QWidget* parent)
    : QWidget(parent)
{
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(12, 11, 12, 11);
    m_text = tivaneStripsWrappedText({}, 11, Tivane::dim, this);
    box->addWidget(m_text);
}

void TivaneStripsNoteBox::set(const QString& text, const QColor& tint)
{
    m_text->setText(text);
    m_tint = tint;
    update();
}

QString TivaneStripsNoteBox::text() const
{
    return m_text->text();
}

void TivaneStripsNoteBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 8, 8);
    // The clip bends the ends of the 2-point bar along the box's rounded corners; without it the
    // bar would stick out at the top and bottom.
    painter.setClipPath(clip);
    painter.fillRect(rect(), Tivane::bg);
    painter.fillRect(QRectF(0, 0, 2, height()), m_tint);
}

TivaneStripsPlateButton::Look tivaneStripsDangerLook()
{
    TivaneStripsPlateButton::Look look;
    look.font = TivaneStripsPaint::font(12);
    look.text = Tivane::bad;
    // Plate and edge are the text's own colour at 8 % and 30 %, so the text stays the strongest
    // part.
    look.fill = withOpacity(Tivane::bad, 0.08);
    look.edge = withOpacity(Tivane::bad, 0.30);
    look.radius = 8;
    look.padding = { 12, 10, 12, 10 };
    look.fullWidth = true;
    return look;
}

QLabel* tivaneStripsWrappedText(const QString& text, double size, const QColor& colour, QWidget* parent)
{
    // Its height follows its width as it settles: a first layout made before the window has its
    // size would otherwise keep the label's two-line guess for a short text.
    auto* label = new WrappedText(parent);
    label->setText(text);
    label->setFont(TivaneStripsPaint::font(size));
    setTivaneStripsLabelColour(label, colour);
    // The height hint acts as a floor: a layout may make the label taller but not squeeze it until
    // lines are lost.
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    return label;
}

TivaneStripsPlateButton* tivaneStripsLinkButton(
    const QString& text, double size, const QColor& colour, bool fullWidth, QWidget* parent)
{
    TivaneStripsPlateButton::Look look;
    look.font = TivaneStripsPaint::font(size);
    look.text = colour;
    // Fill and edge stay unset, which leaves the text without a plate. With no side padding it
    // lines up with its neighbours; a full-width link gets 4 points above it.
    look.padding = { 0, fullWidth ? 4 : 0, 0, 0 };
    look.fullWidth = fullWidth;
    return new TivaneStripsPlateButton(text, look, parent);
}

} // namespace olbrix
