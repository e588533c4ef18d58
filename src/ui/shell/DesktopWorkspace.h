#pragma once

#include "platform/workspace/Workspace.h"

#include <QList>
#include <QUrl>

namespace olbrix {

// Shows the files selected in the file manager through the desktop's FileManager1 service on the
// session bus, asked asynchronously; where no file manager answers there (or it fails), opens each
// file's folder once. Always takes the request; `done` hears the outcome later, on the main
// thread. Main thread only.
bool showInFileManager(const QList<QUrl>& files, workspace::Workspace::RevealDone done);

// Hands the workspace's requests to the desktop: URLs to the desktop's default handler, files to
// reveal to `showInFileManager`. Call once at start-up, on the main thread; the handlers then run
// on the main thread only, so callers must request from there.
void installDesktopWorkspaceHandlers(workspace::Workspace& workspace);

} // namespace olbrix
