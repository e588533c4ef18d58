#include "ToolArtifacts.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QPixmap>
#include <QWidget>

namespace olbrix::test {

QString saveArtifact(QWidget* widget, const QString& name)
{
    // The test program lives in <build>/tests.
    QDir dir(QCoreApplication::applicationDirPath());
    dir.cdUp();
    if (!dir.mkpath(QStringLiteral("artifacts")) || !dir.cd(QStringLiteral("artifacts")))
        return {};
    const QString path = dir.filePath(name + QStringLiteral(".png"));
    // Lay out what changed since the last turn of the event loop before rendering.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    return widget->grab().save(path) ? path : QString();
}

} // namespace olbrix::test
