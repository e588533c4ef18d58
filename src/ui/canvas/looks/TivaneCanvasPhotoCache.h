#pragma once

#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QString>
#include <optional>

namespace olbrix {

// Node photos decoded once into the tile's square crop, not on every render: an entry is kept
// per path and redone only when the file's modification time or size changes. A file that is
// missing, too large for the image reader's allocation limit or not an image gives none, and
// that outcome is remembered too. Main thread only.
class TivaneCanvasPhotoCache {
public:
    // The crop's side in pixels: the 76-point tile at twice its size, for zoom and dense screens.
    static constexpr int kCropPixels = 152;
    static constexpr int kMaxEntries = 64;

    // The square crop of the image at `path`, scaled to fill; none on any failure.
    std::optional<QImage> crop(const QString& path);
    // How many times a file was decoded (tests).
    int decodeCount() const { return m_decodes; }

    // The application's one cache.
    static TivaneCanvasPhotoCache& shared();

private:
    struct Entry {
        QDateTime modified;
        qint64 size = -1;
        std::optional<QImage> image;
    };
    std::optional<QImage> decode(const QString& path);

    QHash<QString, Entry> m_entries;
    int m_decodes = 0;
};

} // namespace olbrix
