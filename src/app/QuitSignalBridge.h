#pragma once

#include <QObject>
#include <csignal>
#include <initializer_list>
#include <vector>

class QSocketNotifier;

namespace olbrix {

// Turns termination signals into an orderly QCoreApplication::quit(), so that what runs at
// aboutToQuit — the capture controller finalising a recording — runs before the process exits.
// By default the three a desktop sends: SIGINT (Ctrl+C in a terminal), SIGHUP (the terminal
// closed) and SIGTERM (a logout, `kill`). The handler only writes a byte to a pipe; the main loop
// reads it. At most one bridge at a time; the shell installs it after the application object
// exists. Main thread only.
class QuitSignalBridge final : public QObject {
    Q_OBJECT

public:
    explicit QuitSignalBridge(
        std::initializer_list<int> signalNumbers = { SIGINT, SIGHUP, SIGTERM }, QObject* parent = nullptr);
    // Puts back the handlers it replaced.
    ~QuitSignalBridge() override;

    bool isInstalled() const { return m_notifier != nullptr; }

signals:
    // Emitted on the main thread, before the quit is asked for.
    void signalReceived(int signalNumber);

private:
    void readSignals();

    std::vector<int> m_signals;
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace olbrix
