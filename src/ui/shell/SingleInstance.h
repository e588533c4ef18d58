#pragma once

#include <QObject>
#include <QString>
#include <chrono>

class QLocalServer;
class QLocalSocket;

namespace olbrix {

// The single-instance rule: the first launch listens on a local server named by the application
// prefix; a later launch finds it, asks it to come forward and ends before building anything.
// Whatever else connects is read no further than one short message (InstanceMessage), given a
// time-out, and dropped; only a few clients are heard at a time. Main thread only.
class SingleInstance final : public QObject {
    Q_OBJECT

public:
    // How long a client has to send its message.
    static constexpr std::chrono::milliseconds kMessageTimeout { 2000 };
    // Clients heard at once; more are dropped as they connect.
    static constexpr int kMaximumClients = 8;

    // The application prefix in the user's runtime folder, so that two accounts never meet.
    static QString defaultServerName();

    // An empty name skips the rule: every launch is the one instance.
    explicit SingleInstance(QString serverName, QObject* parent = nullptr,
        std::chrono::milliseconds messageTimeout = kMessageTimeout);
    ~SingleInstance() override;

    // True when this process is now the one instance and listens; false when another instance
    // runs and has been asked to activate, in which case the caller exits with status 0 at once.
    bool claim();

    bool isListening() const;
    // Connections accepted and not yet dropped.
    int clientCount() const { return m_clients; }

signals:
    // A later launch asked this instance to come forward.
    void activationRequested();

private:
    bool askRunningInstanceToActivate();
    bool listen();
    void acceptConnections();
    void hear(QLocalSocket* socket);

    QString m_serverName;
    std::chrono::milliseconds m_messageTimeout;
    QLocalServer* m_server = nullptr;
    int m_clients = 0;
};

} // namespace olbrix
