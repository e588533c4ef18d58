#include "ui/canvas/blocks/TivaneCanvasPatchRow.h"

#include "ui/canvas/TivaneCanvasFont.h"
#include "ui/palettes/Tivane.h"
#include "ui/palettes/TivaneCanvasPalette.h"

#include <QFontMetrics>
#include <QPainter>

namespace olbrix {

namespace {

constexpr int kPatchPadX = 10;
constexpr int kPatchPadY = 8;
constexpr int kDot = 6;
constexpr int kGap = 9;

QFont patchTitleFont()
{
    return TivaneCanvasFont::system(12);
}

QFont detailFont()
{
    return TivaneCanvasFont::mono(10);
}

} // namespace

TivaneCanvasPatchRow::TivaneCanvasPatchRow(
    const QString& title, const QString& detail, bool isOn, const QColor& tint, QWidget* parent)
    : QAbstractButton(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    // Reached with Tab; a click leaves the focus, and with it the canvas's keys, on the board.
    setFocusPolicy(Qt::TabFocus);
    set(title, detail, isOn, tint);
}

void TivaneCanvasPatchRow::set(const QString& title, const QString& detail, bool isOn, const QColor& tint)
{
    if (title == m_title && detail == m_detail && isOn == m_isOn && tint == m_tint)
        return;
    const bool resized = detail.isEmpty() != m_detail.isEmpty();
    m_title = title;
    m_detail = detail;
    m_isOn = isOn;
    m_tint = tint;
    setText(title); // for accessibility and tests
    if (resized)
        updateGeometry();
    update();
}

QSize TivaneCanvasPatchRow::sizeHint() const
{
    int height = QFontMetrics(patchTitleFont()).height();
    if (!m_detail.isEmpty())
        height += 1 + QFontMetrics(detailFont()).height();
    return QSize(200, height + 2 * kPatchPadY);
}

QSize TivaneCanvasPatchRow::minimumSizeHint() const
{
    return QSize(2 * kPatchPadX + kDot + kGap, sizeHint().height());
}

void TivaneCanvasPatchRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor border = m_isOn ? m_tint : Tivane::line;
    if (m_isOn)
        border.setAlphaF(0.4f);
    painter.setPen(QPen(border, 1));
    painter.setBrush(m_isOn ? TivaneCanvasPalette::tileOn : TivaneCanvasPalette::tile);
    painter.drawRoundedRect(frame, 7, 7);

    const QRect inner = rect().adjusted(kPatchPadX, kPatchPadY, -kPatchPadX, -kPatchPadY);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_isOn ? m_tint : QColor(0x3A, 0x3A, 0x44));
    painter.drawEllipse(QRectF(inner.left(), inner.center().y() + 0.5 - kDot / 2.0, kDot, kDot));

    const int textLeft = inner.left() + kDot + kGap;
    const int textWidth = std::max(0, inner.right() + 1 - textLeft);
    const QFontMetrics titleMetrics(patchTitleFont());
    const QFontMetrics detailMetrics(detailFont());
    int y = inner.top();
    painter.setFont(patchTitleFont());
    painter.setPen(m_isOn ? QColor(Qt::white) : QColor(0x9A, 0x9A, 0xA8));
    painter.drawText(QRect(textLeft, y, textWidth, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
        titleMetrics.elidedText(m_title, Qt::ElideRight, textWidth));
    if (m_detail.isEmpty())
        return;
    y += titleMetrics.height() + 1;
    painter.setFont(detailFont());
    painter.setPen(Tivane::dim);
    painter.drawText(QRect(textLeft, y, textWidth, detailMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
        detailMetrics.elidedText(m_detail, Qt::ElideRight, textWidth));
}

} // namespace olbrix
