#pragma once

#include <QObject>
#include <QString>
#include <chrono>
#include <vector>

class QLocalServer;
class QLocalSocket;

namespace olbrix {

// The single-instance rule: the first launch listens on a local server named by the application
// prefix; a later launch finds it, asks it to come forward, waits for its answer and ends before
// building anything. Whatever else connects is read no further than one short message
// (InstanceMessage), each client with its own time-out, and dropped; a few clients are heard at a
// time, and a newcomer pushes out the one heard longest, so idle connections never keep a later
// launch from being heard. Main thread only.
class SingleInstance final : public QObject {
    Q_OBJECT

public:
    // How long a client has to send its message.
    static constexpr std::chrono::milliseconds kMessageTimeout { 2000 };
    // How long a later launch waits for the running instance to answer; longer than a busy main
    // thread may take to come round to it.
    static constexpr std::chrono::milliseconds kReplyTimeout { 5000 };
    // Clients heard at once; each one more pushes out the one heard longest.
    static constexpr int kMaximumClients = 8;

    // The application prefix in the user's runtime folder, so that two accounts never meet.
    static QString defaultServerName();

    // An empty name skips the rule: every launch is the one instance.
    explicit SingleInstance(QString serverName, QObject* parent = nullptr,
        std::chrono::milliseconds messageTimeout = kMessageTimeout,
        std::chrono::milliseconds replyTimeout = kReplyTimeout);
    ~SingleInstance() override;

    // True when this process is now the one instance and listens; false when another instance
    // runs and has been asked to activate, in which case the caller ends at once (see
    // `runningInstanceRaised`).
    bool claim();
    // After `claim` returned false: whether the running instance answered that its window came
    // forward. False when it took the request without answering in time.
    bool runningInstanceRaised() const { return m_runningRaised; }

    bool isListening() const;
    // Connections accepted and not yet dropped.
    int clientCount() const { return int(m_heard.size()); }

signals:
    // A later launch asked this instance to come forward.
    void activationRequested();

private:
    enum class Asked { nobodyListens, raised, noAnswer };

    Asked askRunningInstanceToActivate();
    bool listen();
    void acceptConnections();
    void hear(QLocalSocket* socket);
    void readMessage(QLocalSocket* socket);
    void answerActivation(QLocalSocket* socket);
    // Ends hearing `socket`: it is no longer counted, and goes once what was written to it is out.
    void release(QLocalSocket* socket);
    void drop(QLocalSocket* socket);

    QString m_serverName;
    std::chrono::milliseconds m_messageTimeout;
    std::chrono::milliseconds m_replyTimeout;
    QLocalServer* m_server = nullptr;
    // The clients heard, the longest heard first.
    std::vector<QLocalSocket*> m_heard;
    bool m_runningRaised = false;
};

} // namespace olbrix
