#include "ui/canvas/looks/TivaneCanvasPhotoCache.h"

#include <QFileInfo>
#include <QImageReader>
#include <algorithm>
#include <cmath>

namespace olbrix {

std::optional<QImage> TivaneCanvasPhotoCache::crop(const QString& path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile())
        return std::nullopt;
    const QDateTime modified = info.lastModified();
    const qint64 size = info.size();
    const auto it = m_entries.constFind(path);
    if (it != m_entries.constEnd() && it->modified == modified && it->size == size)
        return it->image;
    if (m_entries.size() >= kMaxEntries && it == m_entries.constEnd())
        m_entries.clear();
    Entry entry { modified, size, decode(path) };
    m_entries.insert(path, entry);
    return entry.image;
}

std::optional<QImage> TivaneCanvasPhotoCache::decode(const QString& path)
{
    ++m_decodes;
    QImageReader reader(path);
    reader.setAutoTransform(true);
    // The reader's allocation limit stays as it is, and holds for the whole picture even where
    // the format decodes straight to a smaller size: a huge image fails instead of filling memory.
    const QSize full = reader.size();
    const qint64 limit = qint64(QImageReader::allocationLimit()) * 1024 * 1024;
    if (limit > 0 && full.isValid() && qint64(full.width()) * full.height() * 4 > limit)
        return std::nullopt;
    if (full.isValid() && full.width() > 0 && full.height() > 0) {
        // Decode straight at the size that covers the square, when the format can.
        const double scale
            = std::max(double(kCropPixels) / full.width(), double(kCropPixels) / full.height());
        if (scale < 1 && reader.supportsOption(QImageIOHandler::ScaledSize))
            reader.setScaledSize(QSize(std::max(1, int(std::ceil(full.width() * scale))),
                std::max(1, int(std::ceil(full.height() * scale)))));
    }
    const QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    const QImage covered
        = image.scaled(kCropPixels, kCropPixels, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    const QRect square(
        (covered.width() - kCropPixels) / 2, (covered.height() - kCropPixels) / 2, kCropPixels, kCropPixels);
    return covered.copy(square).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

TivaneCanvasPhotoCache& TivaneCanvasPhotoCache::shared()
{
    static TivaneCanvasPhotoCache cache;
    return cache;
}

} // namespace olbrix
