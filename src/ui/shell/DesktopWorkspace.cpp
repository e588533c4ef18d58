#include "ui/shell/DesktopWorkspace.h"

#include "platform/workspace/Workspace.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QSet>

namespace olbrix {

void installDesktopWorkspaceHandlers(workspace::Workspace& workspace)
{
    workspace.setURLHandler([](const QUrl& url) { return QDesktopServices::openUrl(url); });
    workspace.setRevealHandler([](const QList<QUrl>& files) {
        QSet<QString> opened;
        bool ok = true;
        for (const QUrl& file : files) {
            const QString folder = QFileInfo(file.toLocalFile()).absolutePath();
            if (opened.contains(folder))
                continue;
            opened.insert(folder);
            ok = QDesktopServices::openUrl(QUrl::fromLocalFile(folder)) && ok;
        }
        return ok;
    });
}

} // namespace olbrix
