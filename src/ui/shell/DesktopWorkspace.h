#pragma once

#include <QList>
#include <QUrl>

namespace workspace {
class Workspace;
}

namespace olbrix {

// Shows the files selected in the file manager through the desktop's FileManager1 service on the
// session bus; where no file manager answers there (or it fails), opens each file's folder once.
// Main thread only.
bool showInFileManager(const QList<QUrl>& files);

// Hands the workspace's requests to the desktop: URLs to the desktop's default handler, files to
// reveal to `showInFileManager`. Call once at start-up, on the main thread; the handlers then run
// on the main thread only, so callers must request from there.
void installDesktopWorkspaceHandlers(workspace::Workspace& workspace);

} // namespace olbrix
