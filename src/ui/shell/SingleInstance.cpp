#include "ui/shell/SingleInstance.h"

#include "core/AppIdentity.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

namespace olbrix {

namespace {

const QByteArray kActivateMessage = QByteArrayLiteral("activate\n");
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

SingleInstance::SingleInstance(QString serverName, QObject* parent)
    : QObject(parent)
    , m_serverName(std::move(serverName))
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
    socket.write(kActivateMessage);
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
        // The message may arrive in pieces, or only once the other side has already gone.
        const auto readMessage = [this, socket] {
            if (socket->property("olbrix.handled").toBool())
                return;
            if (!socket->peek(kActivateMessage.size()).startsWith(kActivateMessage))
                return;
            socket->setProperty("olbrix.handled", true);
            socket->readAll();
            emit activationRequested();
        };
        connect(socket, &QLocalSocket::readyRead, this, readMessage);
        connect(socket, &QLocalSocket::disconnected, this, [socket, readMessage] {
            readMessage();
            socket->deleteLater();
        });
        readMessage();
    }
}

} // namespace olbrix
