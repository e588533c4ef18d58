/*
 * Draws a key and its value side by side on a rounded plate that is sized to fit both texts.
 * `sizeHint` and `paintEvent` must use the same fonts, padding and gap, or the value would be cut
 * off or sit loose in the plate.
 */
#include "ui/strips/TivaneStripsChip.h"

#include "ui/palettes/Tivane.h"
#include "ui/strips/TivaneStripsPaint.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>
#include <utility>

namespace olbrix {

namespace {
constexpr double kChipRadius = 7.0;
constexpr double kPadX = 11.0;
constexpr double kPadY = 5.0;
constexpr double kSpacing = 7.0;

QFont keyFont()
{
    return TivaneStripsPaint::font(10.5, QFont::Normal, true);
}

QFont valueFont()
{
    return TivaneStripsPaint::font(11, QFont::Normal, true);
}
} // namespace

TivaneStripsChip::TivaneStripsChip(QString key, const QColor& tint, QWidget* parent)
    : QWidget(parent)
    , m_key(std::move(key))
    , m_tint(tint)
{
    // With a fixed policy a layout gives the chip exactly its hint, so the hint alone sets the
    // size.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void TivaneStripsChip::setValue(const QString& value)
{
    if (value == m_value)
        return;
    m_value = value;
    // The width depends on the value, so the layout has to ask for the hint again; a repaint alone
    // would keep the old width.
    updateGeometry();
    update();
}

QSize TivaneStripsChip::sizeHint() const
{
    const QFontMetricsF key(keyFont());
    const QFontMetricsF value(valueFont());
    const double width
        = kPadX * 2 + key.horizontalAdvance(m_key) + kSpacing + value.horizontalAdvance(m_value);
    const double height = kPadY * 2 + std::max(key.height(), value.height());
    // Rounded up, since cutting off a fraction of a point could clip the last character.
    return { static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height)) };
}

void TivaneStripsChip::paintEvent(QPaintEvent*)
{
    using namespace TivaneStripsPaint;
    QPainter painter(this);
    const QRectF box(rect());
    fillRounded(painter, box, kChipRadius, Tivane::raised);
    strokeInside(painter, box, kChipRadius, Tivane::lineSoft, 1.0);
    QRectF content = box.adjusted(kPadX, kPadY, -kPadX, -kPadY);
    painter.setFont(keyFont());
    painter.setPen(Tivane::dim);
    const double keyWidth = QFontMetricsF(painter.font()).horizontalAdvance(m_key);
    painter.drawText(content, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_key);
    // The value starts after the key's measured width and the gap, the same sum that `sizeHint`
    // makes.
    content.setLeft(content.left() + keyWidth + kSpacing);
    painter.setFont(valueFont());
    painter.setPen(m_tint);
    painter.drawText(content, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_value);
}

} // namespace olbrix
