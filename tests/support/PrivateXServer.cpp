/*
 * Starts Xvfb as a child process and learns through a pipe which display it picked, then exports
 * that as DISPLAY. Stopping sends SIGTERM and waits until the child is reaped.
 */
#include "support/PrivateXServer.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace olbrix::test {

PrivateXServer::~PrivateXServer()
{
    stop();
}

bool PrivateXServer::start()
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        m_error = QStringLiteral("no pipe");
        return false;
    }
    // Taken before the fork: if the parent dies before prctl takes effect, no death signal comes,
    // but getppid then differs and the child exits.
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child < 0) {
        m_error = QStringLiteral("fork failed");
        return false;
    }
    if (child == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)
            _exit(1);
        close(pipeFds[0]);
        const std::string fd = std::to_string(pipeFds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1920x1080x24", "-nolisten", "tcp",
            "-noreset", static_cast<char*>(nullptr));
        _exit(127);
    }
    // With the parent's write end closed, the read below meets end of file if Xvfb exits without
    // writing, instead of blocking forever.
    close(pipeFds[1]);
    m_server = child;
    // Xvfb writes its display number once it takes connections.
    std::string number;
    // Reading "99\n" leaves "99", so the display becomes ":99".
    char c = 0;
    ssize_t got = 0;
    while ((got = read(pipeFds[0], &c, 1)) == 1 && c != '\n')
        number += c;
    close(pipeFds[0]);
    if (number.empty()) {
        m_error = QStringLiteral("Xvfb did not start (is the xvfb package installed?)");
        stop();
        return false;
    }
    m_display = QStringLiteral(":") + QString::fromStdString(number);
    setenv("DISPLAY", m_display.toUtf8().constData(), 1);
    return true;
}

void PrivateXServer::stop()
{
    if (m_server <= 0)
        return;
    kill(m_server, SIGTERM);
    int status = 0;
    while (waitpid(m_server, &status, 0) < 0 && errno == EINTR) { }
    m_server = -1;
}

} // namespace olbrix::test
