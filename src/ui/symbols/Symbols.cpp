#include "ui/symbols/Symbols.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

// The symbols live in a static library; their resources are registered by name, outside any
// namespace, before the first use.
static void registerSymbolResources()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(symbols);
        return true;
    }();
    (void)registered;
}

namespace olbrix::Symbols {

namespace {

const QString kFallback = QStringLiteral("fallback");

QString resourcePath(const QString& name)
{
    return QStringLiteral(":/symbols/") + name + QStringLiteral(".svg");
}

// One parsed renderer per drawing, kept for the run.
QSvgRenderer& renderer(const QString& name)
{
    registerSymbolResources();
    static std::map<QString, std::unique_ptr<QSvgRenderer>> renderers;
    const QString key = has(name) ? name : kFallback;
    auto& slot = renderers[key];
    if (!slot)
        slot = std::make_unique<QSvgRenderer>(resourcePath(key));
    return *slot;
}

// Drawn images by name, pixel size and tint. Images, not pixmaps: the cache outlives the
// application object at exit, and an image may be freed then.
const QImage& cachedImage(const QString& name, int pixels, const QColor& tint)
{
    const QString key = name + QLatin1Char('|') + QString::number(pixels) + QLatin1Char('|')
        + QString::number(tint.rgba(), 16);
    static QHash<QString, QImage> cache;
    auto it = cache.constFind(key);
    if (it == cache.constEnd()) {
        // A handful of names, sizes and tints per view; bounded anyway.
        if (cache.size() > 512)
            cache.clear();
        it = cache.insert(key, image(name, pixels, tint));
    }
    return *it;
}

} // namespace

bool has(const QString& name)
{
    registerSymbolResources();
    return !name.isEmpty() && name != kFallback && QFile::exists(resourcePath(name));
}

QStringList names()
{
    registerSymbolResources();
    QStringList out;
    for (const auto& file : QDir(QStringLiteral(":/symbols")).entryList({ QStringLiteral("*.svg") })) {
        const QString name = file.chopped(4);
        if (name != kFallback)
            out << name;
    }
    std::sort(out.begin(), out.end());
    return out;
}

QImage image(const QString& name, int size, const QColor& tint)
{
    QImage out(std::max(size, 1), std::max(size, 1), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer(name).render(&painter, QRectF(0, 0, out.width(), out.height()));
    // The drawings are one colour: keep their coverage, take the tint.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(out.rect(), tint);
    return out;
}

QPixmap pixmap(const QString& name, int logicalSize, const QColor& tint, qreal devicePixelRatio)
{
    const int pixels = std::max(1, int(std::lround(logicalSize * devicePixelRatio)));
    QPixmap made = QPixmap::fromImage(cachedImage(name, pixels, tint));
    made.setDevicePixelRatio(devicePixelRatio);
    return made;
}

QIcon icon(const QString& name, const QColor& tint, int logicalSize)
{
    QIcon out;
    out.addPixmap(pixmap(name, logicalSize, tint, 1.0));
    out.addPixmap(pixmap(name, logicalSize, tint, 2.0));
    return out;
}

void paint(QPainter& painter, const QRectF& rect, const QString& name, const QColor& tint)
{
    const qreal side = std::min(rect.width(), rect.height());
    if (side <= 0)
        return;
    const QRectF square(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
    const qreal scale = std::max<qreal>(painter.device() ? painter.device()->devicePixelRatioF() : 1.0, 1.0)
        * std::max(std::abs(painter.worldTransform().m11()), std::abs(painter.worldTransform().m22()));
    const int pixels = std::max(1, int(std::lround(std::ceil(side) * std::max<qreal>(scale, 0.25))));
    const QImage& drawn = cachedImage(name, pixels, tint);
    painter.drawImage(square, drawn, QRectF(QPointF(0, 0), QSizeF(drawn.size())));
}

} // namespace olbrix::Symbols
