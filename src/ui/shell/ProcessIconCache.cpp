/*
 * Returns a stored image when the pid has one; otherwise it turns the model's icon source into an
 * icon, paints that into an image and stores it.
 */
#include "ui/shell/ProcessIconCache.h"

#include "app/AppModel.h"

#include <QFileInfo>
#include <QIcon>
#include <QPainter>

namespace olbrix {

ProcessIconCache::ProcessIconCache(AppModel& model)
    : m_model(model)
{
}

std::optional<QImage> ProcessIconCache::icon(const AudioProcessInfo& process)
{
    const auto cached = m_icons.constFind(process.pid);
    if (cached != m_icons.constEnd())
        return *cached;
    const std::optional<QString> source = m_model.iconSource(process);
    if (!source)
        return std::nullopt;
    // A path names a file; anything else is an icon name of the desktop's theme.
    const QIcon appIcon = QFileInfo::exists(*source) ? QIcon(*source) : QIcon::fromTheme(*source);
    // Reached by an unreadable file or a name the theme lacks; nothing is stored, so a later call
    // tries again.
    if (appIcon.isNull())
        return std::nullopt;
    QImage image(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, which would show through the icon's transparent parts.
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        appIcon.paint(&painter, image.rect());
    }
    m_icons.insert(process.pid, image);
    return image;
}

} // namespace olbrix
