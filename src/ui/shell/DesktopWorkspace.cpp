/*
 * Reveals files by asking the desktop's file manager over D-Bus, and falls back to opening their
 * folders when there is no session bus or the call fails. Both paths end in done, if one was
 * given, with an outcome that tells them apart. The installer makes this and URL opening the
 * workspace's handlers.
 */
#include "ui/shell/DesktopWorkspace.h"

#include "platform/workspace/Workspace.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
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
    // /m/a.wav, /m/b.wav and /n/c.wav open /m and /n once each.
    for (const QUrl& file : files) {
        const QString folder = QFileInfo(file.toLocalFile()).absolutePath();
        if (opened.contains(folder))
            continue;
        opened.insert(folder);
        // openUrl stands before ok so that an earlier failure does not skip the remaining folders;
        // one failure still makes the result false.
        ok = QDesktopServices::openUrl(QUrl::fromLocalFile(folder)) && ok;
    }
    return ok;
}

void openFoldersInstead(const QList<QUrl>& files, const workspace::Workspace::RevealDone& done)
{
    const bool opened = openFolders(files);
    if (done)
        done(opened ? workspace::RevealOutcome::foldersOpened : workspace::RevealOutcome::failed);
}

} // namespace

bool showInFileManager(const QList<QUrl>& files, workspace::Workspace::RevealDone done)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        // Here done runs before this function returns; over the bus it runs later.
        openFoldersInstead(files, done);
        return true;
    }
    QStringList uris;
    for (const QUrl& file : files)
        uris.append(QString::fromUtf8(file.toEncoded()));
    QDBusMessage call = QDBusMessage::createMethodCall(kFileManagerService,
        QStringLiteral("/org/freedesktop/FileManager1"), kFileManagerService, QStringLiteral("ShowItems"));
    call << uris << QString();
    // Asked once, never waited on: where nobody owns or can start the name, the bus answers with
    // an error, and the folders open instead.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), QCoreApplication::instance());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished,
        [files, done = std::move(done)](QDBusPendingCallWatcher* answered) {
            if (answered->isError())
                openFoldersInstead(files, done);
            else if (done)
                done(workspace::RevealOutcome::shown);
            // Deferred, since this runs inside the watcher's own signal.
            answered->deleteLater();
        });
    // Only says the request was taken; the outcome goes to done.
    return true;
}

void installDesktopWorkspaceHandlers(workspace::Workspace& workspace)
{
    workspace.setURLHandler([](const QUrl& url) { return QDesktopServices::openUrl(url); });
    workspace.setRevealHandler(showInFileManager);
}

} // namespace olbrix
