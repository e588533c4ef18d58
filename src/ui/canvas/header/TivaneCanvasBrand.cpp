/*
 * Paints the header's mark with two lines of words beside it and reports the room they need. The
 * size hint and the painting use the same constants and fonts, so a change to the arrangement has
 * to be made in both. The fixed size policy makes a layout take the hint as it is.
 */
#include "ui/canvas/header/TivaneCanvasBrand.h"

#include "ui/canvas/TivaneCanvasFont.h"
#include "ui/canvas/blocks/TivaneCanvasFrame.h"
#include "ui/palettes/Tivane.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

namespace olbrix {

namespace {

constexpr int kTile = 26;
constexpr int kCore = 10;
constexpr int kBrandGap = 9;
const QString kName = QStringLiteral("Tivane");
const QString kProduct = QStringLiteral("OLBRIX");

QFont nameFont()
{
    return TivaneCanvasFont::system(14, QFont::DemiBold);
}

QFont productFont()
{
    return TivaneCanvasFont::mono(9);
}

} // namespace

TivaneCanvasBrand::TivaneCanvasBrand(QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize TivaneCanvasBrand::sizeHint() const
{
    const QFontMetrics name(nameFont());
    const QFontMetrics product(productFont());
    const int words = std::max(
        TivaneCanvasFont::width(nameFont(), kName), TivaneCanvasFont::width(productFont(), kProduct));
    // The width is 26 + 9 = 35 points plus the wider word; the height fits the tile or both lines,
    // whichever is taller.
    return QSize(kTile + kBrandGap + words, std::max(kTile, name.height() + product.height()));
}

void TivaneCanvasBrand::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const double top = (height() - kTile) / 2.0;
    TivaneCanvasFrame::paint(painter, QRectF(0, top, kTile, kTile), 7, Tivane::accent, Qt::transparent);
    // (26 − 10) / 2 = 8 points on each side, which centres the core in the tile.
    const double inset = (kTile - kCore) / 2.0;
    TivaneCanvasFrame::paint(
        painter, QRectF(inset, top + inset, kCore, kCore), 2, Tivane::bg, Qt::transparent);

    const QFontMetrics name(nameFont());
    const QFontMetrics product(productFont());
    const int x = kTile + kBrandGap;
    // The two lines are centred as one block. This division drops the half that the tile's own
    // offset keeps.
    const int y = (height() - name.height() - product.height()) / 2;
    painter.setFont(nameFont());
    painter.setPen(Tivane::text);
    painter.drawText(QRect(x, y, width() - x, name.height()), Qt::AlignLeft | Qt::AlignVCenter, kName);
    painter.setFont(productFont());
    painter.setPen(Tivane::dim);
    painter.drawText(QRect(x, y + name.height(), width() - x, product.height()),
        Qt::AlignLeft | Qt::AlignVCenter, kProduct);
}

} // namespace olbrix
