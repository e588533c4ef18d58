#include "ui/symbols/Symbols.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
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

// Draws a symbol when a size of it is first asked for: a menu of every symbol, or a button shown
// only at one scale, draws nothing it does not show.
class SymbolIconEngine final : public QIconEngine {
public:
    SymbolIconEngine(QString name, QColor tint, int logicalSize)
        : m_name(std::move(name))
        , m_tint(tint)
        , m_size(std::max(logicalSize, 1))
    {
    }

    // Never larger than the symbol's own size, as a pixmap icon of that size would be.
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        const int side = std::min({ size.width(), size.height(), m_size });
        return { std::max(side, 0), std::max(side, 0) };
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return { QSize(m_size, m_size) }; }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    // `size` in device pixels.
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale) override
    {
        const int most = int(std::lround(m_size * std::max<qreal>(scale, 1.0)));
        const int side = std::min({ size.width(), size.height(), most });
        if (side <= 0)
            return {};
        QPixmap drawn = QPixmap::fromImage(cachedImage(m_name, side, m_tint));
        if (mode == QIcon::Disabled || mode == QIcon::Selected) {
            // What the style does to any icon in these modes (a greyed one when disabled).
            QStyleOption option;
            option.palette = QGuiApplication::palette();
            if (QStyle* style = QApplication::style())
                drawn = style->generatedIconPixmap(mode, drawn, &option);
        }
        return drawn;
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal scale = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        const QPixmap drawn = scaledPixmap(rect.size() * scale, mode, state, scale);
        painter->drawPixmap(rect, drawn);
    }

    QIconEngine* clone() const override { return new SymbolIconEngine(m_name, m_tint, m_size); }
    QString key() const override { return QStringLiteral("olbrix.symbol"); }

private:
    QString m_name;
    QColor m_tint;
    int m_size;
};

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
    return QIcon(new SymbolIconEngine(name, tint, logicalSize));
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
