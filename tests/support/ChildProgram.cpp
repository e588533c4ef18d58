/*
 * Waits for a child process in slices of up to 250 ms and samples /proc between them to tell a
 * slow child from a hung one. Limits on processor time, unbroken sleep and wall time lead to one
 * exit that kills the child. A failed sample skips the first two checks, so the wall limit still
 * bounds the wait.
 */
#include "support/ChildProgram.h"

#include <QElapsedTimer>
#include <QFile>
#include <optional>
#include <unistd.h>

namespace olbrix::test {

namespace {

constexpr qint64 kCpuLimitMs = 60'000;
constexpr qint64 kAsleepLimitMs = 60'000;
constexpr qint64 kWallLimitMs = 600'000;

struct ChildState {
    char state = '?'; // R runnable, D in the kernel, S asleep, ...
    qint64 cpuMs = 0;
};

// From /proc/<pid>/stat: the state after the command's closing parenthesis, then utime and stime
// (fields 14 and 15) in clock ticks.
std::optional<ChildState> readState(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray text = file.readAll();
    const auto close = text.lastIndexOf(')');
    if (close < 0)
        return std::nullopt;
    // Index 0 is field 3 of the line, so fields 14 and 15 sit at 11 and 12.
    const QList<QByteArray> fields = text.mid(close + 2).split(' ');
    if (fields.size() < 13 || fields[0].isEmpty())
        return std::nullopt;
    const long ticks = ::sysconf(_SC_CLK_TCK);
    ChildState state;
    state.state = fields[0].at(0);
    state.cpuMs = (fields[11].toLongLong() + fields[12].toLongLong()) * 1000 / (ticks > 0 ? ticks : 100);
    return state;
}

} // namespace

bool waitForChildProgram(QProcess& process)
{
    QElapsedTimer wall;
    wall.start();
    QElapsedTimer asleep;
    asleep.start();
    qint64 lastCpuMs = -1;
    while (wall.elapsed() < kWallLimitMs) {
        if (process.waitForFinished(250))
            return true;
        // waitForFinished returns false at once for a process that is not running; without this
        // exit the loop would spin.
        if (process.state() == QProcess::NotRunning)
            return false;
        const auto state = readState(process.processId());
        if (!state)
            continue;
        if (state->cpuMs >= kCpuLimitMs)
            break;
        // Changed processor time reveals a child that ran between samples but sleeps at this one.
        const bool ran = state->cpuMs != lastCpuMs || state->state == 'R' || state->state == 'D';
        lastCpuMs = state->cpuMs;
        if (ran)
            asleep.restart();
        else if (asleep.elapsed() >= kAsleepLimitMs)
            break;
    }
    process.kill();
    process.waitForFinished(5000);
    return false;
}

} // namespace olbrix::test
