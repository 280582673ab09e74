/*
 * Accepts connections from known units, gathers each one's bytes in m_buffers and emits the frames
 * that pass the checks. A socket's entry in m_buffers marks it as live: onNewConnection() adds it,
 * drop() and close() remove it, and a handler that finds none takes no frame from that socket.
 * Frame handlers may call back into the server, so no iterator is relied on after the signal, and
 * sockets are freed with deleteLater().
 */
#include "core/devices/kv627/reply_server.h"

#include "core/devices/framework/line_listener.h"
#include "core/devices/kv627/iptv_cmd_codec.h"

#include <QDebug>
#include <QTcpSocket>

namespace kelzo::kv627 {

// An IPv4-mapped peer, ::ffff: followed by a.b.c.d, gives a.b.c.d and so compares equal to the
// plain form.
QString ipv4Text(const QHostAddress &address)
{
    bool ok = false;
    const quint32 v4 = address.toIPv4Address(&ok);
    return ok ? QHostAddress(v4).toString() : address.toString();
}

ReplyServer::ReplyServer(PeerFilter isKnownUnit, ListenerMaker makeListener, QObject *parent)
    : QObject(parent), m_isKnownUnit(std::move(isKnownUnit)), m_makeListener(std::move(makeListener))
{
}

ReplyServer::~ReplyServer()
{
    close();
}

bool ReplyServer::listen(const QHostAddress &address, quint16 port)
{
    close();
    m_server = m_makeListener(this);
    connect(m_server, &LineListener::newConnection, this, &ReplyServer::onNewConnection);
    connect(m_server, &LineListener::acceptError, this, [](const QString &why) {
        qInfo().noquote() << QStringLiteral("KV627: TCP reply server listen error: ") + why;
    });
    if (!m_server->listen(address, port)) {
        qInfo().noquote() << QStringLiteral("KV627: Failed to initialize TCP server on %1:%2: %3")
                                 .arg(address.toString())
                                 .arg(port)
                                 .arg(m_server->errorString());
        delete m_server;
        m_server = nullptr;
        return false;
    }
    return true;
}

void ReplyServer::close()
{
    for (auto it = m_buffers.begin(); it != m_buffers.end(); ++it) {
        QTcpSocket *socket = it.key();
        // Cut off before the abort, whose disconnected signal would otherwise reach drop() and
        // change m_buffers during this loop.
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
    m_buffers.clear();
    if (m_server) {
        m_server->close();
        m_server->deleteLater();
        m_server = nullptr;
        qInfo().noquote() << QStringLiteral("KV627: TCP reply server closed");
        Q_EMIT closed();
    }
}

bool ReplyServer::isListening() const
{
    return m_server && m_server->isListening();
}

QHostAddress ReplyServer::address() const
{
    return m_server ? m_server->serverAddress() : QHostAddress();
}

void ReplyServer::onNewConnection()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        // Owned by this server, so that a socket's life does not hang on the listener.
        socket->setParent(this);
        const QString peer = ipv4Text(socket->peerAddress());
        if (!m_isKnownUnit(peer)) {
            qInfo().noquote() << QStringLiteral("KV627: reply connection from %1 refused: not a unit of this system").arg(peer);
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // The buffer must exist before onData() runs, which throws away the bytes of a socket
        // without one.
        m_buffers.insert(socket, QByteArray());
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onData(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { drop(socket, QString()); });
        connect(socket, &QTcpSocket::errorOccurred, this, [this, socket](QAbstractSocket::SocketError error) {
            // The unit hanging up is the normal end of a connection and goes unlogged.
            drop(socket, error == QAbstractSocket::RemoteHostClosedError ? QString() : socket->errorString());
        });
    }
}

void ReplyServer::onData(QTcpSocket *socket)
{
    auto it = m_buffers.find(socket);
    if (it == m_buffers.end()) {
        socket->readAll();
        return;
    }
    it.value() += socket->readAll();
    const QString peer = ipv4Text(socket->peerAddress());
    // A frame handler may close the server; the buffer is looked up afresh each time.
    while (true) {
        it = m_buffers.find(socket);
        if (it == m_buffers.end())
            return;
        const std::optional<QByteArray> frame = takeIptvFrame(it.value());
        if (!frame)
            return;
        const std::optional<IptvDecoded> decoded = decodeIptvCmd(*frame, false);
        if (!decoded) {
            qInfo().noquote() << QStringLiteral("KV627: parseDeviceTcpMessage: not a valid IPTV_CMD RET frame");
            continue;
        }
        const QString &named = decoded->senderIp;
        if (named != QLatin1String("0.0.0.0") && named != peer) {
            qInfo().noquote() << QStringLiteral("KV627: reply frame from %1 names %2; dropped").arg(peer, named);
            continue;
        }
        // frame and peer are locals and stay valid if a handler closes the server; the next lookup
        // then finds no buffer and returns.
        Q_EMIT frameReceived(*frame, peer);
    }
}

void ReplyServer::drop(QTcpSocket *socket, const QString &why)
{
    // An error and the disconnect that follows may both arrive here; the first call takes the
    // buffer away and the second returns.
    if (!m_buffers.remove(socket))
        return;
    if (!why.isEmpty())
        qInfo().noquote() << QStringLiteral("KV627: Error on socket: ") + why;
    socket->disconnect(this);
    socket->close();
    socket->deleteLater();
}

} // namespace kelzo::kv627
