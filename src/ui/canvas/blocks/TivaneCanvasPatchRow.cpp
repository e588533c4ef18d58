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
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setCursor(Qt::PointingHandCursor);
    // Reached with Tab; a click leaves the focus, and with it the canvas's keys, on the board.
    setFocusPolicy(Qt::TabFocus);
    set(title, detail, isOn, tint);
}

void TivaneCanvasPatchRow::set(const QString& title, const QString& detail, bool isOn, const QColor& tint)
{
    if (title == m_title && detail == m_detail && isOn == m_isOn && tint == m_tint)
        return;
    const bool resized = detail != m_detail || title != m_title;
    m_title = title;
    m_detail = detail;
    m_isOn = isOn;
    m_tint = tint;
    setText(title); // for accessibility and tests
    if (resized) {
        updateGeometry();
        updateToolTip();
    }
    update();
}

int TivaneCanvasPatchRow::textLeft() const
{
    return kPatchPadX + kDot + kGap;
}

// Where the detail's lines go at `width`: under the title, as tall as they wrap.
QRect TivaneCanvasPatchRow::detailRect(int width) const
{
    const int left = textLeft();
    const int textWidth = std::max(1, width - kPatchPadX - left);
    const int top = kPatchPadY + QFontMetrics(patchTitleFont()).height() + 1;
    if (m_detail.isEmpty())
        return QRect(left, top, textWidth, 0);
    const QRect lines
        = QFontMetrics(detailFont())
              .boundingRect(QRect(0, 0, textWidth, QWIDGETSIZE_MAX), int(Qt::TextWordWrap), m_detail);
    return QRect(left, top, textWidth, lines.height());
}

int TivaneCanvasPatchRow::heightForWidth(int width) const
{
    const QRect detail = detailRect(width);
    if (m_detail.isEmpty())
        return QFontMetrics(patchTitleFont()).height() + 2 * kPatchPadY;
    return detail.bottom() + 1 + kPatchPadY;
}

// A layout that settled the height before the width asks again once the width is known.
void TivaneCanvasPatchRow::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    updateToolTip();
    if (heightForWidth(width()) != height())
        updateGeometry();
}

// A title too long for its row is cut; the whole of it is a hover away.
void TivaneCanvasPatchRow::updateToolTip()
{
    const int room = std::max(0, width() - kPatchPadX - textLeft());
    const bool cut = QFontMetrics(patchTitleFont()).horizontalAdvance(m_title) > room;
    setToolTip(cut ? m_title : QString());
}

QSize TivaneCanvasPatchRow::sizeHint() const
{
    const int width = this->width() > 0 ? this->width() : 200;
    return QSize(200, heightForWidth(width));
}

// The height of its lines at its present width: a layout that asks before the width settles still
// leaves room for every line.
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

    const QRect detail = detailRect(width());
    const QFontMetrics titleMetrics(patchTitleFont());
    painter.setFont(patchTitleFont());
    painter.setPen(m_isOn ? QColor(Qt::white) : QColor(0x9A, 0x9A, 0xA8));
    painter.drawText(QRect(detail.left(), inner.top(), detail.width(), titleMetrics.height()),
        Qt::AlignLeft | Qt::AlignVCenter, titleMetrics.elidedText(m_title, Qt::ElideRight, detail.width()));
    if (m_detail.isEmpty())
        return;
    painter.setFont(detailFont());
    painter.setPen(Tivane::dim);
    painter.drawText(detail, int(Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap), m_detail);
}

} // namespace olbrix
