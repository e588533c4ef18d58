#pragma once

namespace olbrix::test {

// Checks, around every test, that it leaves nothing of the process's shared state to the next:
// the default locale, the application's organisation and name (they name the settings file),
// environment variables, the installed audio server and virtual timeline, MIDI clients of the
// stand-in service, the shared workspace's applications, file and audio-file faults. A test
// that left some is named on standard error and its leftovers are undone (but the applications),
// so the tests after it run as they would alone. Call after GoogleTest is initialised.
void watchForLeftovers();

// How many tests left something behind; the run fails when any did.
int testsWithLeftovers();

} // namespace olbrix::test
