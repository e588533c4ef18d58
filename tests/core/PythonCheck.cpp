#include "PythonCheck.h"

#include <QProcess>
#include <QStringList>
#include <cstdio>

namespace olbrix::test {

int runPython(const QString& script, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("python3"), QStringList { QStringLiteral("-c"), script } + arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return -1;
    std::fputs(process.readAll().constData(), stdout);
    return process.exitCode();
}

} // namespace olbrix::test
