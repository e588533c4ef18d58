#pragma once

#include <QString>

namespace olbrix::test {

// Runs `script` with python3 and the given arguments; returns its exit status, or -1 when it
// could not run. Its output goes to the test's output.
int runPython(const QString& script, const QStringList& arguments);

} // namespace olbrix::test
