#pragma once

namespace workspace {
class Workspace;
}

namespace olbrix {

// Hands the workspace's requests to the desktop: URLs to the desktop's default handler, and a
// file to reveal to the file manager, which opens its folder (the desktop offers no portable
// way to select the file itself). Call once at start-up, on the main thread; the handlers then
// run on the main thread only, so callers must request from there.
void installDesktopWorkspaceHandlers(workspace::Workspace& workspace);

} // namespace olbrix
