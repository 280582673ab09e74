/*
 * Answers status reads and takes commands as an audio matrix does, telling them apart by whether a
 * client sends bytes before statusWait_ms has passed. Each socket has a Peer entry that becomes
 * either a command or a status read and never changes over. Status replies are built from mix and
 * volumes and sent by timers; command bytes are gathered until the client disconnects and then
 * change the same state, so a later read shows them.
 */
#include "peers/audiomatrix/fake_audio_matrix.h"

#include <QPointer>
#include <QRegularExpression>
#include <QTimer>

namespace kelzo::test {

FakeAudioMatrix::FakeAudioMatrix(int inputs, int outputs, QObject *parent)
    : QObject(parent), m_inputs(inputs), m_outputs(outputs)
{
    for (int o = 0; o < outputs; ++o)
        mix.insert(o, {});
    // Inputs and outputs share one map: 16 by 16 gives channels 0 to 15 and 100 to 115.
    for (int i = 0; i < inputs; ++i)
        volumes.insert(i, 0);
    for (int o = 0; o < outputs; ++o)
        volumes.insert(100 + o, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        // One signal can stand for several waiting connections, so the queue is emptied each time.
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            ++m_connections;
            m_peers.insert(socket, Peer());
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                const QByteArray bytes = socket->readAll();
                Peer &peer = m_peers[socket];
                // Bytes sent after the connection became a status read are read and dropped.
                if (peer.status)
                    return;
                // The first bytes claim a place in m_commands. The list only grows, so the index
                // stays valid while other clients add theirs.
                if (peer.command < 0) {
                    peer.command = int(m_commands.size());
                    m_commands.append(QByteArray());
                }
                m_commands[peer.command] += bytes;
            });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                // A command may arrive in several reads and its end is known only by the
                // disconnect, so it is parsed here, once and whole.
                if (const auto found = m_peers.constFind(socket); found != m_peers.constEnd() && found->command >= 0) {
                    take(m_commands.at(found->command));
                    Q_EMIT commandReceived(m_commands.at(found->command));
                }
                m_peers.remove(socket);
                socket->deleteLater();
            });
            // The socket may be deleted before the timer fires; the guarded pointer is then null.
            QPointer<QTcpSocket> guard(socket);
            QTimer::singleShot(statusWait_ms, this, [this, guard] {
                if (!guard || !m_peers.contains(guard.data()) || m_peers[guard.data()].command >= 0
                    || guard->state() != QAbstractSocket::ConnectedState)
                    return;
                m_peers[guard.data()].status = true;
                ++m_statusReads;
                sendSegments(guard.data(), script.isEmpty() ? QList<Segment>{{0, reply()}} : script);
            });
        }
    });
}

FakeAudioMatrix::~FakeAudioMatrix()
{
    close();
}

bool FakeAudioMatrix::listen(quint16 port)
{
    return m_server.listen(QHostAddress::LocalHost, port);
}

void FakeAudioMatrix::close()
{
    for (auto it = m_peers.begin(); it != m_peers.end(); ++it) {
        // Disconnected first because abort() emits disconnected(), whose handler would apply a
        // half-received command and remove entries from m_peers during this loop.
        it.key()->disconnect(this);
        it.key()->abort();
        it.key()->deleteLater();
    }
    m_peers.clear();
    m_server.close();
}

QByteArray FakeAudioMatrix::reply() const
{
    QByteArray text;
    for (const QByteArray &line : leadingLines)
        text += line + "\r\n";
    for (int o = 0; o < m_outputs; ++o) {
        if (missingRows.contains(o))
            continue;
        text += "<HMmx no=\"" + QByteArray::number(100 + o) + "\">\r\n";
        for (const auto &[input, level] : mix.value(o))
            text += "<In no=\"" + QByteArray::number(input) + "\">" + QByteArray::number(level) + "</In>\r\n";
        text += "</HMmx>\r\n";
    }
    for (auto it = volumes.constBegin(); it != volumes.constEnd(); ++it)
        text += "<HLevCtrl no=\"" + QByteArray::number(it.key()) + "\">" + QByteArray::number(it.value()) + "</HLevCtrl>\r\n";
    for (const QByteArray &line : extraLines)
        text += line + "\r\n";
    return text;
}

QList<FakeAudioMatrix::Segment> FakeAudioMatrix::cut(const QByteArray &bytes, const QList<qsizetype> &offsets, int gap_ms)
{
    QList<Segment> segments;
    qsizetype from = 0;
    for (const qsizetype at : offsets) {
        // The first piece has no delay. Ten bytes cut at 3 and 7 with a gap of 20 give pieces of
        // 3, 4 and 3 bytes with delays 0, 20 and 20. Offsets must ascend.
        segments.append({segments.isEmpty() ? 0 : gap_ms, bytes.mid(from, at - from)});
        from = at;
    }
    segments.append({segments.isEmpty() ? 0 : gap_ms, bytes.mid(from)});
    return segments;
}

void FakeAudioMatrix::sendSegments(QTcpSocket *socket, QList<Segment> segments)
{
    if (segments.isEmpty())
        return;
    const Segment first = segments.takeFirst();
    QPointer<QTcpSocket> guard(socket);
    // Each segment starts the timer of the next one, so delays add up and the order holds. If the
    // client leaves, the remaining segments are dropped.
    QTimer::singleShot(first.delay_ms, this, [this, guard, first, rest = std::move(segments)] {
        if (!guard || guard->state() != QAbstractSocket::ConnectedState)
            return;
        guard->write(first.bytes);
        guard->flush();
        sendSegments(guard.data(), rest);
    });
}

void FakeAudioMatrix::take(const QByteArray &bytes)
{
    // A dot does not match a line feed, so a row must stand on one line. '<HMmx no="102"><In
    // no="3">-5</In></HMmx>' replaces the whole row of output 2 with the pair (3, -5).
    static const QRegularExpression row(QStringLiteral("<HMmx no=\"(\\d+)\">(.*)</HMmx>"));
    static const QRegularExpression element(QStringLiteral("<In no=\"(\\d+)\">(-?\\d+)</In>"));
    static const QRegularExpression volume(QStringLiteral("<HLevCtrl no=\"(\\d+)\">(-?\\d+)</HLevCtrl>"));
    const QString text = QString::fromUtf8(bytes);
    if (const QRegularExpressionMatch m = row.match(text); m.hasMatch()) {
        QList<QPair<int, int>> entries;
        for (auto it = element.globalMatch(m.captured(2)); it.hasNext();) {
            const QRegularExpressionMatch e = it.next();
            entries.append({e.captured(1).toInt(), e.captured(2).toInt()});
        }
        mix.insert(m.captured(1).toInt() - 100, entries);
    }
    if (const QRegularExpressionMatch m = volume.match(text); m.hasMatch())
        volumes.insert(m.captured(1).toInt(), m.captured(2).toInt());
}

} // namespace kelzo::test
