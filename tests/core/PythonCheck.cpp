/*
 * Runs a Python script as a child process and returns its exit code, with stderr merged into the
 * printed output.
 */
#include "PythonCheck.h"

#include "support/ChildProgram.h"

#include <QProcess>
#include <QStringList>
#include <cstdio>

namespace olbrix::test {

int runPython(const QString& script, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("python3"), QStringList { QStringLiteral("-c"), script } + arguments);
    // A crashed script also gives -1, and its output is not printed.
    if (!waitForChildProgram(process) || process.exitStatus() != QProcess::NormalExit)
        return -1;
    std::fputs(process.readAll().constData(), stdout);
    return process.exitCode();
}

} // namespace olbrix::test
