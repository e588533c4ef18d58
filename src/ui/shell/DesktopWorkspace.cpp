#include "ui/shell/DesktopWorkspace.h"

#include "platform/workspace/Workspace.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QDesktopServices>
#include <QFileInfo>
#include <QSet>

namespace olbrix {

namespace {

const QString kFileManagerService = QStringLiteral("org.freedesktop.FileManager1");

bool openFolders(const QList<QUrl>& files)
{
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
}

bool fileManagerAnswers(const QDBusConnection& bus)
{
    QDBusConnectionInterface* names = bus.interface();
    if (!names)
        return false;
    if (names->isServiceRegistered(kFileManagerService))
        return true;
    const QDBusReply<QStringList> activatable = names->activatableServiceNames();
    return activatable.isValid() && activatable.value().contains(kFileManagerService);
}

} // namespace

bool showInFileManager(const QList<QUrl>& files)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !fileManagerAnswers(bus))
        return openFolders(files);
    QStringList uris;
    for (const QUrl& file : files)
        uris.append(QString::fromUtf8(file.toEncoded()));
    QDBusMessage call = QDBusMessage::createMethodCall(kFileManagerService,
        QStringLiteral("/org/freedesktop/FileManager1"), kFileManagerService, QStringLiteral("ShowItems"));
    call << uris << QString();
    // Never wait on the file manager on the main thread; if it fails after all, open the folders.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), QCoreApplication::instance());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [files](QDBusPendingCallWatcher* done) {
        if (done->isError())
            openFolders(files);
        done->deleteLater();
    });
    return true;
}

void installDesktopWorkspaceHandlers(workspace::Workspace& workspace)
{
    workspace.setURLHandler([](const QUrl& url) { return QDesktopServices::openUrl(url); });
    workspace.setRevealHandler(showInFileManager);
}

} // namespace olbrix
