/*
 * Answers a line-based command protocol on loopback, with replies that a test can replace or
 * spread over time. Bytes gather in a buffer per connection, pump() cuts them into lines and logs
 * them, and onLine() answers them one after another. While a timed reply is under way the
 * connection is busy and its later lines wait, so replies keep the order of the commands.
 */
#include "peers/presentation/fake_presentation_unit.h"

#include <QPointer>
#include <QTimer>

namespace kelzo::test {

FakePresentationUnit::FakePresentationUnit(QObject *parent) : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            Peer peer;
            // Taken before the append, so the number is the index of this connection's log. Logs
            // stay after a disconnect, which keeps the numbers valid.
            peer.number = int(m_log.size());
            m_log.append(QStringList());
            m_peers.insert(socket, peer);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                m_peers[socket].buffer += socket->readAll();
                pump(socket);
            });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                m_peers.remove(socket);
                socket->deleteLater();
            });
        }
    });
}

FakePresentationUnit::~FakePresentationUnit()
{
    for (auto it = m_peers.begin(); it != m_peers.end(); ++it) {
        // Comes before abort(), which emits disconnected at once; the handler would otherwise
        // remove the entry from m_peers during this loop.
        it.key()->disconnect(this);
        it.key()->abort();
        it.key()->deleteLater();
    }
    m_server.close();
}

bool FakePresentationUnit::listen()
{
    return m_server.listen(QHostAddress::LocalHost, 0);
}

bool FakePresentationUnit::listen(quint16 port)
{
    return m_server.listen(QHostAddress::LocalHost, port);
}

void FakePresentationUnit::pump(QTcpSocket *socket)
{
    Peer &peer = m_peers[socket];
    // Logs whole lines even while a reply is pending. From "a\nb\nc" it takes a and b, and c stays
    // until its line end arrives.
    for (qsizetype end = peer.buffer.indexOf('\n'); end >= 0; end = peer.buffer.indexOf('\n')) {
        const QString line = QString::fromUtf8(peer.buffer.left(end));
        peer.buffer.remove(0, end + 1);
        m_log[peer.number].append(line);
        Q_EMIT lineReceived(peer.number, line);
        peer.waiting.append(line);
    }
    while (!peer.busy && !peer.waiting.isEmpty())
        onLine(socket, peer.waiting.takeFirst());
}

FakePresentationUnit::Script FakePresentationUnit::answerFor(const QString &command) const
{
    // A script wins over the built-in answers, the login included.
    if (m_scripts.contains(command))
        return m_scripts.value(command);
    Script script;
    if (command.startsWith(QStringLiteral("login "))) {
        if (command.mid(6) == loginCode)
            script.segments = {{0, "+login\nOK\n"}};
        else
            script.segments = {{0, "ERROR\n"}};
    } else if (command == QStringLiteral("button listsharing")) {
        QByteArray lines;
        for (const QString &line : sharingLines)
            lines += line.toUtf8() + '\n';
        script.segments = {{0, lines + "OK\n"}};
    } else if (command == QStringLiteral("volume ?")) {
        script.segments = {{0, volumeLine.toUtf8() + "\nOK\n"}};
    } else {
        script.segments = {{0, "OK\n"}};
    }
    return script;
}

void FakePresentationUnit::onLine(QTcpSocket *socket, const QString &line)
{
    const Script script = answerFor(line);
    if (script.answer == Answer::Silent)
        return;
    if (script.answer == Answer::Close) {
        socket->disconnectFromHost();
        return;
    }
    // A scripted answer to a wrong login skips this branch, so it leaves the connection open.
    if (line.startsWith(QStringLiteral("login ")) && line.mid(6) != loginCode && !m_scripts.contains(line)) {
        socket->write("ERROR\n");
        socket->disconnectFromHost();
        return;
    }
    sendSegments(socket, script.segments);
}

void FakePresentationUnit::sendSegments(QTcpSocket *socket, QList<Segment> segments)
{
    while (!segments.isEmpty() && segments.first().delay_ms <= 0)
        socket->write(segments.takeFirst().bytes);
    if (segments.isEmpty())
        return;
    m_peers[socket].busy = true;
    QPointer<QTcpSocket> guarded(socket);
    const int delay = segments.first().delay_ms;
    // The wait is about to be served by the timer; left in place, it would start again on each
    // round and the segment would never go out.
    segments.first().delay_ms = 0;
    QTimer::singleShot(delay, this, [this, guarded, segments] {
        // The socket may have disconnected meanwhile. The lookup comes first because [] would
        // create a new entry for it.
        if (!guarded || !m_peers.contains(guarded))
            return;
        m_peers[guarded].busy = false;
        sendSegments(guarded, segments);
        // Still busy means that another delayed segment follows; waiting lines are taken up only
        // after the last one.
        if (!m_peers[guarded].busy)
            pump(guarded);
    });
}

} // namespace kelzo::test
