/*
 * Draws the board's grid, wires, chips and tiles with a painter the caller has set up, taking the
 * shapes from the wire and node geometry and adding colours, pens and fonts. No state is kept here
 * between calls. paintGrid and paintTile save the painter and restore it; paintWire,
 * paintRubberBand and paintChip do not, so they leave their last pen and brush behind and draw
 * with the caller's antialiasing. Helpers such as paintPorts also leave the pen and brush changed,
 * so the next piece must set its own.
 */
#include "ui/canvas/board/TivaneCanvasBoardPainter.h"

#include "app/view/FigureText.h"
#include "ui/canvas/TivaneCanvasFont.h"
#include "ui/canvas/board/TivaneCanvasNodeGeometry.h"
#include "ui/canvas/board/TivaneCanvasTileShadow.h"
#include "ui/palettes/Tivane.h"
#include "ui/palettes/TivaneCanvasPalette.h"
#include "ui/symbols/Symbols.h"
#include "ui/widgets/Contrast.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace olbrix::TivaneCanvasBoardPainter {

namespace {

namespace NodeGeometry = TivaneCanvasNodeGeometry;

const QColor kChipFill(0x1C, 0x1C, 0x22);
const QColor kPortFill(0x1A, 0x1A, 0x20);
const QColor kPortRing(0x43, 0x43, 0x4F);

QColor withAlpha(QColor colour, double alpha)
{
    colour.setAlphaF(float(alpha));
    return colour;
}

// Qt counts dash lengths in pen widths.
QPen dashedPen(const QColor& colour, double width, double on, double off, Qt::PenCapStyle cap)
{
    QPen pen(colour, width, Qt::CustomDashLine, cap, Qt::RoundJoin);
    // 5 on and 5 off at width 2 becomes the pattern 2.5, 2.5. A round cap adds half the width at
    // both ends of a dash, so that pen shows about 7 on and 3 off, while the rubber band's flat
    // cap keeps its 5 and 4.
    pen.setDashPattern({ on / width, off / width });
    return pen;
}

// A stroke drawn inside `rect`, as a border laid inside a shape.
void innerRoundedRect(QPainter& painter, const QRectF& rect, double radius, const QColor& fill,
    const QColor& line, double lineWidth)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(rect, radius, radius);
    // A pen straddles its path, so the path moves in by half the line's width and the stroke's
    // outer edge meets `rect`. The radius shrinks by as much, to keep the border parallel to the
    // corner: a tile's 16 with a 1.5 line becomes 15.25.
    const double inset = lineWidth / 2;
    painter.setPen(QPen(line, lineWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(rect.adjusted(inset, inset, -inset, -inset), std::max(0.0, radius - inset),
        std::max(0.0, radius - inset));
}

void chipButton(QPainter& painter, const QRectF& rect, const QColor& border, const QString& symbol,
    const QColor& symbolTint, double symbolSize)
{
    innerRoundedRect(painter, rect, 5, kChipFill, border, 1);
    const QRectF glyph(
        rect.center() - QPointF(symbolSize / 2, symbolSize / 2), QSizeF(symbolSize, symbolSize));
    Symbols::paint(painter, glyph, symbol, symbolTint);
}

QFont titleFont()
{
    return TivaneCanvasFont::system(12.5, QFont::Medium);
}

QFont subtitleFont()
{
    return TivaneCanvasFont::mono(10);
}

void paintFace(
    QPainter& painter, const QRectF& tile, const TivaneCanvasNode& node, const TivaneCanvasTileLook& look)
{
    if (look.photo) {
        QPainterPath clip;
        clip.addRoundedRect(tile, 16, 16);
        painter.save();
        // IntersectClip keeps the clip the caller set, so a partial repaint stays within its area.
        // The restore below matters too: ports, badge and mark stand out of the tile and would be
        // cut by this clip.
        painter.setClipPath(clip, Qt::IntersectClip);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(tile, *look.photo);
        painter.restore();
        return;
    }
    constexpr double kGlyph = 27;
    const QRectF glyph(tile.center() - QPointF(kGlyph / 2, kGlyph / 2), QSizeF(kGlyph, kGlyph));
    Symbols::paint(painter, glyph, look.symbol, node.tint);
}

void paintLevelBar(QPainter& painter, const QRectF& tile, const TivaneCanvasNode& node)
{
    const auto bar = NodeGeometry::levelBar(*node.peak);
    // The bar's top lies 12 points above the tile's bottom: 4 for its height and 8 for the gap.
    // The radius of 2 is half that height, which rounds the track's ends fully.
    const QRectF track(tile.left() + 10, tile.bottom() - 8 - 4, NodeGeometry::kLevelBarWidth, 4);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(Tivane::bg, 0.85));
    painter.drawRoundedRect(track, 2, 2);
    painter.setBrush(bar.hot ? Tivane::bad : node.tint);
    painter.drawRoundedRect(QRectF(track.topLeft(), QSizeF(bar.width, 4)), 2, 2);
}

void paintPorts(QPainter& painter, QPointF position)
{
    for (const auto port : NodeGeometry::allPorts) {
        const QRectF dot = NodeGeometry::portRect(position, port);
        painter.setPen(Qt::NoPen);
        painter.setBrush(kPortFill);
        painter.drawEllipse(dot);
        painter.setPen(QPen(kPortRing, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(dot.adjusted(0.75, 0.75, -0.75, -0.75));
    }
}

void paintLatencyBadge(QPainter& painter, const QRectF& tile, const QString& text)
{
    const QFont font = TivaneCanvasFont::mono(9);
    const QFontMetricsF metrics(font);
    const QSizeF size(metrics.horizontalAdvance(text) + 10, metrics.height() + 4);
    // The right edge stays 10 points beyond the tile and the badge grows leftwards with its text:
    // 30 points of text make it 40 wide, from 30 inside the tile's right edge to 10 outside.
    const QRectF badge(QPointF(tile.right() + 10 - size.width(), tile.top() - 9), size);
    innerRoundedRect(painter, badge, 4, kChipFill, Tivane::lineSoft, 1);
    painter.setFont(font);
    painter.setPen(TivaneCanvasPalette::routing);
    painter.drawText(badge, Qt::AlignCenter, text);
}

void paintWarning(QPainter& painter, const QRectF& tile)
{
    const QRectF circle(tile.left() - 9, tile.top() - 9, 17, 17);
    painter.setPen(Qt::NoPen);
    painter.setBrush(TivaneCanvasPalette::output);
    painter.drawEllipse(circle);
    painter.setFont(TivaneCanvasFont::system(11, QFont::Bold));
    painter.setPen(Tivane::bg);
    painter.drawText(circle, Qt::AlignCenter, QStringLiteral("!"));
}

void paintTitles(QPainter& painter, const TivaneCanvasNode& node, QPointF position, bool selected)
{
    // Measured with the same fonts that are set for drawing below; with others, the elided text
    // could overrun the column or be cut too early.
    const QFontMetricsF titleMetrics(titleFont());
    const QFontMetricsF subtitleMetrics(subtitleFont());
    const double width = TivaneCanvasGraph::kColumnWidth;
    double y = position.y() + TivaneCanvasGraph::kTileSize + 9;
    painter.setFont(titleFont());
    painter.setPen(selected ? QColor(Qt::white) : TivaneCanvasPalette::label);
    painter.drawText(QRectF(position.x(), y, width, titleMetrics.height()),
        Qt::AlignHCenter | Qt::AlignVCenter, titleMetrics.elidedText(node.title, Qt::ElideRight, width));
    y += titleMetrics.height() + 2;
    painter.setFont(subtitleFont());
    painter.setPen(TivaneCanvasPalette::sub);
    painter.drawText(QRectF(position.x(), y, width, subtitleMetrics.height()),
        Qt::AlignHCenter | Qt::AlignVCenter,
        subtitleMetrics.elidedText(node.subtitle, Qt::ElideRight, width));
}

} // namespace

// A grid dot's diameter.
constexpr double kDot = 1.6;

void paintGrid(QPainter& painter, const QSizeF& size, double zoom, QPointF pan)
{
    const auto grid = TivaneCanvasWireGeometry::grid(zoom, pan);
    if (!grid)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Tivane::line);
    // A repaint of a few tiles draws a few dots: each dot is a path to fill.
    const QRectF board(QPointF(), size);
    // With no clip the whole board is drawn. clipBoundingRect answers in the painter's own
    // coordinates, so these must be board points here, with no zoom or pan applied.
    const QRectF area = painter.hasClipping() ? board & painter.clipBoundingRect() : board;
    // The dots from `first` on a line that reach into [from, to] of it, and one more each side.
    const auto span = [&](double from, double to, double first, double length) {
        // A dot's position is its left or top edge, so one starting up to `kDot` before `from`
        // still shows. The end index is exclusive. With spacing 20, first 5 and length 100 there
        // are 5 dots, at 5 to 85; a clip from 50 to 70 gives the range 1 to 5, which draws those
        // at 25, 45, 65 and 85.
        const int count = int(std::ceil((length - first) / grid->spacing));
        const int lowest = int(std::floor((from - kDot - first) / grid->spacing)) - 1;
        const int highest = int(std::floor((to - first) / grid->spacing)) + 2;
        return std::pair { std::max(0, lowest), std::min(count, highest) };
    };
    const auto [left, right] = span(area.left(), area.right(), grid->first.x(), size.width());
    const auto [top, bottom] = span(area.top(), area.bottom(), grid->first.y(), size.height());
    for (int i = left; i < right; ++i)
        for (int j = top; j < bottom; ++j)
            painter.drawEllipse(
                QRectF(grid->first.x() + i * grid->spacing, grid->first.y() + j * grid->spacing, kDot, kDot));
    painter.restore();
}

void paintWire(QPainter& painter, const TivaneCanvasGraph::Link& link, bool engaged)
{
    const QPainterPath path = TivaneCanvasWireGeometry::path(link.from, link.to, link.vertical);
    painter.setBrush(Qt::NoBrush);
    if (!link.isTool) {
        // The faint 7-point glow goes down first so that the 2-point line lies on top of it. Tool
        // links have none, and `engaged` changes nothing for them.
        painter.setPen(QPen(withAlpha(Tivane::accent, engaged ? 0.28 : 0.1), 7, Qt::SolidLine, Qt::RoundCap));
        painter.drawPath(path);
    }
    if (link.isTool)
        painter.setPen(dashedPen(Tivane::lineSoft, 2, 5, 5, Qt::RoundCap));
    else if (engaged)
        painter.setPen(QPen(Tivane::accent, 2, Qt::SolidLine, Qt::RoundCap));
    else
        painter.setPen(dashedPen(Tivane::accent, 2, 7, 7, Qt::RoundCap));
    painter.drawPath(path);
}

void paintRubberBand(QPainter& painter, QPointF from, QPointF to)
{
    painter.setBrush(Qt::NoBrush);
    painter.setPen(dashedPen(Tivane::accent, 2, 5, 4, Qt::FlatCap));
    painter.drawPath(TivaneCanvasWireGeometry::path(from, to, false));
}

QString latencyText(double milliseconds)
{
    return FigureText::milliseconds(milliseconds);
}

QSizeF latencyLabelSize(const QString& text)
{
    // This must be the font paintChip draws the label with, or the size won't match the text. The
    // padding comes to 5 points at each side and 2 above and below.
    const QFontMetricsF metrics(TivaneCanvasFont::mono(9.5));
    return QSizeF(metrics.horizontalAdvance(text) + 10, metrics.height() + 4);
}

void paintChip(
    QPainter& painter, const TivaneCanvasGraph::Link& link, const TivaneCanvasWireGeometry::Chip& chip)
{
    if (chip.insert)
        chipButton(painter, *chip.insert, Tivane::lineSoft, QStringLiteral("plus"),
            Contrast::readableInk(Tivane::dim, kChipFill, Contrast::kSmallSymbol), 9);
    if (chip.latency && link.latency) {
        innerRoundedRect(painter, *chip.latency, 4, Tivane::panel, Tivane::line, 1);
        painter.setFont(TivaneCanvasFont::mono(9.5));
        painter.setPen(TivaneCanvasWireGeometry::latencyWarns(*link.latency) ? TivaneCanvasPalette::output
                                                                             : Tivane::dim);
        painter.drawText(*chip.latency, Qt::AlignCenter, latencyText(*link.latency));
    }
    if (chip.disconnect)
        chipButton(painter, *chip.disconnect, withAlpha(TivaneCanvasPalette::output, 0.45),
            QStringLiteral("xmark"), TivaneCanvasPalette::output, 8);
}

// Paints from back to front. Everything drawn here has to stay inside
// TivaneCanvasDamage::paintedRect, which allows 24 points around the column, so a shadow or badge
// that reaches further needs a larger `kOverhang` there.
void paintTile(QPainter& painter, const TivaneCanvasNode& node, QPointF position, bool selected,
    bool showPorts, const TivaneCanvasTileLook& look)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Multiplied into the opacity already set rather than replacing it: a tool under a caller's
    // 0.5 is drawn at 0.45.
    painter.setOpacity(painter.opacity() * (node.isTool ? 0.9 : 1.0));
    const QRectF tile = NodeGeometry::tileRect(position);
    TivaneCanvasTileShadow::paint(painter, tile, selected ? 14 : 8);
    innerRoundedRect(painter, tile, 16, selected ? TivaneCanvasPalette::tileOn : TivaneCanvasPalette::tile,
        selected ? node.tint : Tivane::lineSoft, 1.5);
    // The face goes before the bar, ports, badge and mark: a photo covers the whole tile and would
    // hide whatever of them lies on it.
    paintFace(painter, tile, node, look);
    if (node.peak)
        paintLevelBar(painter, tile, node);
    if (showPorts)
        paintPorts(painter, position);
    if (node.latencyBadge)
        paintLatencyBadge(painter, tile, *node.latencyBadge);
    if (node.warn)
        paintWarning(painter, tile);
    paintTitles(painter, node, position, selected);
    painter.restore();
}

} // namespace olbrix::TivaneCanvasBoardPainter
