/*
 * Draws a tile's soft shadow from a blurred picture that is made once for each radius and scale
 * and then reused. paint derives the scale from the device and the zoom, image rounds it and looks
 * in the cache, and make draws and blurs the shape on a miss. The cache is a static without a
 * lock, so calls belong on one thread, and the reference that image returns should be used before
 * the next call, which may insert and move it.
 */
#include "ui/canvas/board/TivaneCanvasTileShadow.h"

#include "ui/canvas/graph/TivaneCanvasGraph.h"

#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <vector>

namespace olbrix::TivaneCanvasTileShadow {

namespace {

constexpr double kShadowTile = TivaneCanvasGraph::kTileSize;

// One pass of a running box average over rows (or columns) of the alpha channel.
void boxPass(std::vector<float>& alpha, int width, int height, int half, bool horizontal)
{
    const int lines = horizontal ? height : width;
    const int length = horizontal ? width : height;
    std::vector<float> line(std::size_t(length), 0.0f);
    for (int l = 0; l < lines; ++l) {
        const auto at = [&](int i) -> float& {
            return horizontal ? alpha[std::size_t(l) * std::size_t(width) + std::size_t(i)]
                              : alpha[std::size_t(i) * std::size_t(width) + std::size_t(l)];
        };
        // The averages are written back into `alpha`, so they must be taken from a copy, not from
        // values already blurred in this pass.
        for (int i = 0; i < length; ++i)
            line[std::size_t(i)] = at(i);
        // The window slides: each step drops one value and adds one, so the cost of a step doesn't
        // grow with `half`. Places beyond the ends count as 0 but still divide: 0 3 3 0 with
        // `half` 1 becomes 1 2 2 1.
        float sum = 0;
        for (int i = -half; i <= half; ++i)
            sum += (i >= 0 && i < length) ? line[std::size_t(i)] : 0.0f;
        for (int i = 0; i < length; ++i) {
            at(i) = sum / float(2 * half + 1);
            const int out = i - half;
            const int in = i + half + 1;
            sum -= (out >= 0) ? line[std::size_t(out)] : 0.0f;
            sum += (in < length) ? line[std::size_t(in)] : 0.0f;
        }
    }
}

QImage make(int radius, qreal scale)
{
    // Three box passes each way approximate a gaussian of the given radius.
    const int margin = int(std::ceil(radius * scale)) + 2;
    const int side = int(std::ceil(kShadowTile * scale)) + 2 * margin;
    std::vector<float> alpha(std::size_t(side) * std::size_t(side), 0.0f);
    {
        QImage shape(side, side, QImage::Format_Alpha8);
        shape.fill(0);
        QPainter painter(&shape);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        painter.drawRoundedRect(
            QRectF(margin, margin, kShadowTile * scale, kShadowTile * scale), 16 * scale, 16 * scale);
        painter.end();
        for (int y = 0; y < side; ++y) {
            const uchar* row = shape.constScanLine(y);
            for (int x = 0; x < side; ++x)
                alpha[std::size_t(y) * std::size_t(side) + std::size_t(x)] = float(row[x]) / 255.0f;
        }
    }
    // Three passes spread the shape by 3 × `half` pixels, which must fit the margin: radius 8 at
    // scale 2 gives 5, a spread of 15 within a margin of 18.
    const int half = std::max(1, int(std::lround(radius * scale / 3.0)));
    for (int pass = 0; pass < 3; ++pass) {
        boxPass(alpha, side, side, half, true);
        boxPass(alpha, side, side, half, false);
    }
    QImage out(side, side, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < side; ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < side; ++x)
            row[x] = qRgba(0, 0, 0,
                int(std::lround(alpha[std::size_t(y) * std::size_t(side) + std::size_t(x)] * 0.45f * 255)));
    }
    out.setDevicePixelRatio(scale);
    return out;
}

} // namespace

const QImage& image(int radius, qreal devicePixelRatio)
{
    // Quarter steps of scale are plenty for a blur.
    const qreal scale = std::clamp(std::round(devicePixelRatio * 4) / 4, 0.25, 4.0);
    // Rounding and clamping leave 16 scales, 0.25 to 4, so there are at most 16 pictures for each
    // radius however the zoom moves.
    static QHash<QString, QImage> cache;
    const QString key = QString::number(radius) + QLatin1Char('@') + QString::number(scale);
    auto it = cache.constFind(key);
    if (it == cache.constEnd())
        it = cache.insert(key, make(radius, scale));
    return *it;
}

void paint(QPainter& painter, const QRectF& tile, int radius)
{
    const qreal device = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const qreal zoom = std::abs(painter.worldTransform().m11());
    const QImage& shadow = image(radius, device * std::max<qreal>(zoom, 0.25));
    // Back from pixels to world points, so the zoom changes how finely the shadow is made and
    // hardly how far it spreads.
    const QSizeF size = QSizeF(shadow.size()) / shadow.devicePixelRatio();
    const QPointF centre = tile.center() + QPointF(0, 6);
    painter.drawImage(QRectF(centre - QPointF(size.width() / 2, size.height() / 2), size), shadow,
        QRectF(QPointF(0, 0), QSizeF(shadow.size())));
}

} // namespace olbrix::TivaneCanvasTileShadow
