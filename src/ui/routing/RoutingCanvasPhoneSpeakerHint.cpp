/*
 * Paints a dashed card of fixed advice that has no state and no controls. fittedSize() adds up the
 * wrapped texts before the card exists, and paintContent() later walks down the same texts with a
 * running y. The gaps and indents in the two must be changed together, or the text no longer fits
 * the measured height.
 */
#include "ui/routing/RoutingCanvasPhoneSpeakerHint.h"

#include "ui/palettes/RoutingCanvasTint.h"
#include "ui/routing/RoutingCanvasHintRule.h"
#include "ui/symbols/Symbols.h"
#include "ui/widgets/DesignPaint.h"
#include "ui/widgets/WidgetStyle.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <utility>

namespace olbrix {

namespace {

// Draws `text` wrapped to `width` from `top`; answers the height it took.
double drawWrapped(QPainter& painter, double left, double top, double width, const QString& text)
{
    // The height of 1000 is only room to wrap in; the rectangle that comes back has the height
    // really used, which the caller adds to its y.
    const QRectF bounds
        = QFontMetricsF(painter.font())
              .boundingRect(QRectF(0, 0, width, 1000), Qt::TextWordWrap | Qt::AlignLeft, text);
    painter.drawText(QRectF(left, top, width, bounds.height()), Qt::TextWordWrap | Qt::AlignLeft, text);
    return bounds.height();
}

// Measures with a given font and no painter, so it also works before the card is made.
double wrappedHeight(const QFont& font, double width, const QString& text)
{
    return QFontMetricsF(font).boundingRect(QRectF(0, 0, width, 1000), Qt::TextWordWrap, text).height();
}

QString intro()
{
    return QStringLiteral("The phone link gives the mic only. To hear the mix on the phone:");
}

QString closing()
{
    return QStringLiteral("When the system lists it, it appears here automatically.");
}

// Symbol name and text of each way, in drawing order. Measuring and painting both loop over this
// list, so another entry makes the card grow by itself.
const std::pair<QString, QString> kWays[] = {
    { QStringLiteral("dot.radiowaves.left.and.right"),
        QStringLiteral("A network audio receiver on the phone, then pick it under Outputs") },
    { QStringLiteral("wave.3.right"), QStringLiteral("or pair the phone as Bluetooth audio") },
};

// The card's own size where its texts fit in it; taller where the desktop's fonts need it.
QSizeF fittedSize()
{
    constexpr double kPad = RoutingCanvasCard::kPad;
    constexpr double kBadge = RoutingCanvasCard::kBadge;
    const QSizeF size = RoutingCanvasHintRule::kSize;
    const double width = size.width() - 2 * kPad;
    double height = kPad + kBadge + 8 + wrappedHeight(WidgetStyle::caption2(), width, intro()) + 8;
    // The 15 points taken off are the symbol's 11 and a gap of 4, and the text wraps in what is
    // left.
    for (const auto& way : kWays)
        height += wrappedHeight(DesignPaint::font(10.5), width - 15, way.second) + 3;
    height += 5 + wrappedHeight(DesignPaint::font(10), width, closing()) + kPad;
    // Never smaller than the standard hint size. Rounding up keeps a fraction from clipping the
    // last line: 171.2 becomes 172.
    return QSizeF(size.width(), std::max(size.height(), std::ceil(height)));
}

} // namespace

// The size is measured once, here, with the fonts in force when the card is made.
RoutingCanvasPhoneSpeakerHint::RoutingCanvasPhoneSpeakerHint(const QString& key)
    : RoutingCanvasCard(key, fittedSize())
{
    setDashed(true);
    setToolTip(DesignPaint::plainToolTip(help()));
}

QString RoutingCanvasPhoneSpeakerHint::title()
{
    return QStringLiteral("Phone Speakers");
}

QString RoutingCanvasPhoneSpeakerHint::help()
{
    return QStringLiteral("The phone link is input-only. A network audio receiver or Bluetooth is the real "
                          "path to phone speakers.");
}

void RoutingCanvasPhoneSpeakerHint::paintContent(QPainter& painter, const QRectF& rect)
{
    const QPalette palette = QApplication::palette();
    const double width = rect.width() - 2 * kPad;
    paintHeading(painter, QStringLiteral("smartphone"), RoutingCanvasTint::input, title(),
        QStringLiteral("Not a system output yet"), rect.width() - kPad);

    // Starts 8 points below the badge, as in fittedSize(); each text then moves y down by its
    // height and gap.
    double y = kPad + kBadge + 8;
    y += drawWrapped(painter, kPad, y, width, intro()) + 8;
    painter.setFont(DesignPaint::font(10.5));
    const QColor secondary = WidgetStyle::secondary(palette);
    for (const auto& [symbol, text] : kWays) {
        Symbols::paint(painter, QRectF(kPad, y + 1, 11, 11), symbol, secondary);
        painter.setPen(secondary);
        y += drawWrapped(painter, kPad + 15, y, width - 15, text) + 3;
    }

    painter.setFont(DesignPaint::font(10));
    painter.setPen(WidgetStyle::tertiary(palette));
    const double lastHeight = wrappedHeight(painter.font(), width, closing());
    // The closing line rests on the bottom padding when there is room, and otherwise keeps 5
    // points from the ways. With y at 100 and a bottom position of 120 it starts at 120; with a
    // bottom position of 103 it starts at 105.
    drawWrapped(painter, kPad, std::max(y + 5, rect.height() - kPad - lastHeight), width, closing());
}

} // namespace olbrix
