#include "ui/shell/SingleInstance.h"

#include "app/shell/InstanceMessage.h"
#include "core/AppIdentity.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>

namespace olbrix {

namespace {

constexpr int kTimeoutMs = 2000;

} // namespace

QString SingleInstance::defaultServerName()
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    QString name = QString::fromUtf8(kApplicationPrefix) + QStringLiteral(".instance");
    if (runtime.isEmpty())
        return name; // QLocalServer places a bare name in the temporary folder
    return QDir(runtime).filePath(name);
}

SingleInstance::SingleInstance(QString serverName, QObject* parent, std::chrono::milliseconds messageTimeout)
    : QObject(parent)
    , m_serverName(std::move(serverName))
    , m_messageTimeout(messageTimeout)
{
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::claim()
{
    if (m_serverName.isEmpty() || isListening())
        return true;
    if (askRunningInstanceToActivate())
        return false;
    if (listen())
        return true;
    // Another launch may have started listening between our attempt to connect and ours to
    // listen; only when nobody answers is the socket a stale one left by a crash.
    if (askRunningInstanceToActivate())
        return false;
    QLocalServer::removeServer(m_serverName);
    return listen();
}

bool SingleInstance::isListening() const
{
    return m_server && m_server->isListening();
}

bool SingleInstance::askRunningInstanceToActivate()
{
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    if (!socket.waitForConnected(kTimeoutMs))
        return false;
    socket.write(InstanceMessage::kActivate.toByteArray());
    socket.waitForBytesWritten(kTimeoutMs);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(kTimeoutMs);
    return true;
}

bool SingleInstance::listen()
{
    if (!m_server) {
        m_server = new QLocalServer(this);
        // No socket options: with them Qt renames its socket over an existing one, which would
        // silently take the name from a running instance. The runtime folder is private anyway.
        connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
    }
    return m_server->listen(m_serverName);
}

void SingleInstance::acceptConnections()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        if (m_clients >= kMaximumClients) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        hear(socket);
    }
}

// Reads the client's first bytes only: Qt buffers no more than the message may hold, so what a
// client pushes beyond it waits in the system's socket buffer until the connection is dropped.
void SingleInstance::hear(QLocalSocket* socket)
{
    ++m_clients;
    socket->setReadBufferSize(InstanceMessage::kMaximumBytes);
    // Dropping closes the connection, which may report its end at once: once only.
    const auto drop = [this, socket] {
        if (socket->property("olbrix.dropped").toBool())
            return;
        socket->setProperty("olbrix.dropped", true);
        --m_clients;
        socket->abort();
        socket->deleteLater();
    };
    // The message may arrive in pieces, or only once the other side has already gone.
    const auto readMessage = [this, socket, drop] {
        if (socket->property("olbrix.dropped").toBool())
            return;
        const auto verdict = InstanceMessage::judge(socket->peek(InstanceMessage::kMaximumBytes));
        if (verdict == InstanceMessage::Verdict::incomplete)
            return;
        drop();
        if (verdict == InstanceMessage::Verdict::activate)
            emit activationRequested();
    };
    auto* deadline = new QTimer(socket);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, this, drop);
    deadline->start(m_messageTimeout);
    connect(socket, &QLocalSocket::readyRead, this, readMessage);
    connect(socket, &QLocalSocket::disconnected, this, [readMessage, drop] {
        readMessage();
        drop();
    });
    readMessage();
}

} // namespace olbrix
