#pragma once

#include <filesystem>

namespace olbrix::test {

// Points HOME and the XDG folders at a fresh temporary directory, so that no test reads or
// writes the user's real settings, Music or Application Support folders. Call before the
// Qt application object exists. The directory is removed at exit.
void isolateUserFolders();

// The run's temporary directory, made by isolateUserFolders.
std::filesystem::path runFolder();

// From then on each test starts with user folders of its own (HOME, the XDG config, data and
// cache folders, and Qt's settings path), removed when it ends: presets, the MIDI journal,
// settings and recordings one test leaves are never seen by another run in the same process.
// The runtime folder stays the run's. Call after GoogleTest is initialised.
void giveEachTestItsOwnFolders();

} // namespace olbrix::test
