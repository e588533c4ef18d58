/*
 * Carries a signal from its handler to the main loop through a non-blocking pipe. The handler
 * writes the signal number as one byte, the notifier wakes readSignals(), and that emits the
 * number and asks the application to quit. The pipe and the replaced handlers are file-wide
 * because a plain signal handler has no object to reach.
 */
#include "app/QuitSignalBridge.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <map>
#include <unistd.h>

namespace olbrix {

namespace {

int g_pipe[2] = { -1, -1 };
std::map<int, struct sigaction> g_previous;

// Async-signal-safe: one write, errno kept.
void onSignal(int signalNumber)
{
    const int saved = errno;
    const auto byte = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const auto written = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

} // namespace

QuitSignalBridge::QuitSignalBridge(std::initializer_list<int> signalNumbers, QObject* parent)
    : QObject(parent)
    , m_signals(signalNumbers)
{
    // An open pipe means another bridge is installed. This one then stays without a notifier,
    // which is also how the destructor knows it owns nothing.
    if (g_pipe[0] >= 0 || ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &QuitSignalBridge::readSignals);
    for (int signalNumber : m_signals) {
        struct sigaction action = {};
        action.sa_handler = onSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        struct sigaction previous = {};
        if (::sigaction(signalNumber, &action, &previous) == 0)
            g_previous[signalNumber] = previous;
    }
}

QuitSignalBridge::~QuitSignalBridge()
{
    if (!m_notifier)
        return;
    // Handlers go back before the pipe closes, so no late signal writes to a closed descriptor.
    for (const auto& [signalNumber, previous] : g_previous)
        ::sigaction(signalNumber, &previous, nullptr);
    g_previous.clear();
    delete m_notifier;
    m_notifier = nullptr;
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

void QuitSignalBridge::readSignals()
{
    unsigned char byte = 0;
    bool any = false;
    // The read end is non-blocking, so an empty pipe ends the loop. SIGINT and SIGTERM arriving
    // together give two emits and one quit.
    while (::read(g_pipe[0], &byte, 1) == 1) {
        any = true;
        emit signalReceived(byte);
    }
    if (any)
        QCoreApplication::quit();
}

} // namespace olbrix
