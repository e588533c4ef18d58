#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

namespace olbrix {

// The single-instance rule: the first launch listens on a local server named by the application
// prefix; a later launch finds it, asks it to come forward and ends before building anything.
// Main thread only.
class SingleInstance final : public QObject {
    Q_OBJECT

public:
    // The application prefix in the user's runtime folder, so that two accounts never meet.
    static QString defaultServerName();

    // An empty name skips the rule: every launch is the one instance.
    explicit SingleInstance(QString serverName, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this process is now the one instance and listens; false when another instance
    // runs and has been asked to activate, in which case the caller exits with status 0 at once.
    bool claim();

    bool isListening() const;

signals:
    // A later launch asked this instance to come forward.
    void activationRequested();

private:
    bool askRunningInstanceToActivate();
    bool listen();
    void acceptConnections();

    QString m_serverName;
    QLocalServer* m_server = nullptr;
};

} // namespace olbrix
