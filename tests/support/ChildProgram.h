#pragma once

#include <QProcess>

namespace olbrix::test {

/// Waits for a started program that reads or checks a file (ffprobe, sox, python3) to end. A loaded
/// machine only slows such a program: it is given up as hung only once it has used a minute of
/// processor time (a loop), or slept a minute on end without running (a wait that never ends), or
/// after ten minutes in any case. A program that waits its turn for a processor is runnable, so it
/// never counts as asleep. True when it ended by itself; a hung one is killed.
bool waitForChildProgram(QProcess& process);

} // namespace olbrix::test
