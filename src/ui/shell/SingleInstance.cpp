#include "ui/shell/SingleInstance.h"

#include "app/shell/InstanceMessage.h"
#include "core/AppIdentity.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>
#include <algorithm>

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

SingleInstance::SingleInstance(QString serverName, QObject* parent, std::chrono::milliseconds messageTimeout,
    std::chrono::milliseconds replyTimeout)
    : QObject(parent)
    , m_serverName(std::move(serverName))
    , m_messageTimeout(messageTimeout)
    , m_replyTimeout(replyTimeout)
{
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::claim()
{
    if (m_serverName.isEmpty() || isListening())
        return true;
    Asked asked = askRunningInstanceToActivate();
    if (asked == Asked::nobodyListens) {
        if (listen())
            return true;
        // Another launch may have started listening between our attempt to connect and ours to
        // listen; only when nobody answers is the socket a stale one left by a crash.
        asked = askRunningInstanceToActivate();
    }
    if (asked != Asked::nobodyListens) {
        m_runningRaised = asked == Asked::raised;
        return false;
    }
    QLocalServer::removeServer(m_serverName);
    return listen();
}

bool SingleInstance::isListening() const
{
    return m_server && m_server->isListening();
}

SingleInstance::Asked SingleInstance::askRunningInstanceToActivate()
{
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    if (!socket.waitForConnected(kTimeoutMs))
        return Asked::nobodyListens;
    socket.write(InstanceMessage::kActivate.toByteArray());
    socket.waitForBytesWritten(kTimeoutMs);
    const QDeadlineTimer deadline(m_replyTimeout);
    QByteArray reply;
    InstanceMessage::ReplyVerdict verdict = InstanceMessage::judgeReply(reply);
    while (!verdict.complete && !deadline.hasExpired()) {
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(int(deadline.remainingTime())))
            break;
        reply += socket.read(InstanceMessage::kRaised.size() - reply.size());
        verdict = InstanceMessage::judgeReply(reply);
    }
    socket.abort();
    return verdict.raised ? Asked::raised : Asked::noAnswer;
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
        if (int(m_heard.size()) >= kMaximumClients) {
            // What the longest heard sent may be in already: it is judged before it goes.
            QLocalSocket* oldest = m_heard.front();
            readMessage(oldest);
            if (!m_heard.empty() && m_heard.front() == oldest)
                drop(oldest);
        }
        hear(socket);
    }
}

// Reads the client's first bytes only: Qt buffers no more than the message may hold, so what a
// client pushes beyond it waits in the system's socket buffer until the connection is dropped.
void SingleInstance::hear(QLocalSocket* socket)
{
    m_heard.push_back(socket);
    socket->setReadBufferSize(InstanceMessage::kMaximumBytes);
    auto* deadline = new QTimer(socket);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, this, [this, socket] { drop(socket); });
    deadline->start(m_messageTimeout);
    // The message may arrive in pieces, or only once the other side has already gone.
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readMessage(socket); });
    connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
        readMessage(socket);
        drop(socket);
    });
    readMessage(socket);
}

void SingleInstance::readMessage(QLocalSocket* socket)
{
    if (std::find(m_heard.begin(), m_heard.end(), socket) == m_heard.end())
        return;
    switch (InstanceMessage::judge(socket->peek(InstanceMessage::kMaximumBytes))) {
    case InstanceMessage::Verdict::incomplete:
        return;
    case InstanceMessage::Verdict::refused:
        drop(socket);
        return;
    case InstanceMessage::Verdict::activate:
        answerActivation(socket);
        return;
    }
}

// The window comes forward first: the answer says it did.
void SingleInstance::answerActivation(QLocalSocket* socket)
{
    release(socket);
    emit activationRequested();
    if (socket->state() != QLocalSocket::ConnectedState) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    socket->write(InstanceMessage::kRaised.toByteArray());
    // Goes once the answer is out, or at the time-out should it never leave.
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    QTimer::singleShot(m_messageTimeout, socket, [socket] {
        socket->abort();
        socket->deleteLater();
    });
    socket->disconnectFromServer();
}

void SingleInstance::release(QLocalSocket* socket)
{
    std::erase(m_heard, socket);
}

// Dropping closes the connection, which may report its end at once: once only.
void SingleInstance::drop(QLocalSocket* socket)
{
    if (std::find(m_heard.begin(), m_heard.end(), socket) == m_heard.end())
        return;
    release(socket);
    socket->abort();
    socket->deleteLater();
}

} // namespace olbrix
