#pragma once

namespace olbrix::test {

// Points HOME and the XDG folders at a fresh temporary directory, so that no test reads or
// writes the user's real settings, Music or Application Support folders. Call before the
// Qt application object exists. The directory is removed at exit.
void isolateUserFolders();

} // namespace olbrix::test
