#pragma once

// An audio matrix (KV-746 or KV-737) on loopback at its TCP port. A
// connection on which the client sends nothing for a moment is a status
// read: the fake sends one mix row per output and one volume line per
// channel, in timed segments that may cut a line or a UTF-8 character in
// two, and keeps the connection open (the client closes it). A connection
// that sends bytes is a command: the fake logs its bytes and takes mix rows
// and volume elements into its state.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QTcpServer>
#include <QTcpSocket>

namespace kelzo::test {

class FakeAudioMatrix : public QObject
{
    Q_OBJECT
public:
    struct Segment
    {
        int delay_ms = 0; // after the previous segment (the first: after the status wait)
        QByteArray bytes;
    };

    // 16 by 16 (KV-746) or 8 by 8 (KV-737).
    explicit FakeAudioMatrix(int inputs = 16, int outputs = 16, QObject *parent = nullptr);
    ~FakeAudioMatrix() override;

    bool listen(quint16 port = 0);
    void close();
    quint16 port() const { return m_server.serverPort(); }

    // The mix of each output (0-based): (input index, level) in row order.
    QMap<int, QList<QPair<int, int>>> mix;
    // The volume of each channel (inputs 0.., outputs 100..).
    QMap<int, int> volumes;
    // The rows of these outputs are left out of the reply.
    QList<int> missingRows;
    // Lines put at the start and at the end of the reply as they are (channels 96/196, bad elements).
    QList<QByteArray> leadingLines;
    QList<QByteArray> extraLines;
    // How long a connection stays silent before it counts as a status read.
    int statusWait_ms = 150;
    // When set, the reply is sent in these segments instead of whole.
    QList<Segment> script;

    // The whole status reply as the state stands.
    QByteArray reply() const;
    // `bytes` cut at the given offsets, the pieces `gap_ms` apart.
    static QList<Segment> cut(const QByteArray &bytes, const QList<qsizetype> &offsets, int gap_ms);

    // The bytes of each command connection, in order of connecting.
    const QList<QByteArray> &commands() const { return m_commands; }
    int statusReads() const { return m_statusReads; }
    int connections() const { return m_connections; }

Q_SIGNALS:
    void commandReceived(const QByteArray &bytes);

private:
    struct Peer
    {
        int command = -1; // index into m_commands once it sent bytes
        bool status = false;
    };
    void sendSegments(QTcpSocket *socket, QList<Segment> segments);
    void take(const QByteArray &bytes);

    int m_inputs;
    int m_outputs;
    QTcpServer m_server;
    QHash<QTcpSocket *, Peer> m_peers;
    QList<QByteArray> m_commands;
    int m_statusReads = 0;
    int m_connections = 0;
};

} // namespace kelzo::test

#include "core/data/device_item.h"
#include "core/common/json.h"

namespace kelzo::test {

// A stored record of an audio matrix at `address`; `data` holds the user lock, if any.
inline DeviceItem audioMatrixRecord(const QString &kvId, const QString &address = QStringLiteral("127.0.0.1"),
                                    const QString &data = QString())
{
    Json map = {{"id", 46},           {"tag", "Audio " + kvId}, {"ipaddr", address},     {"username", ""},
                {"password", ""},     {"modelid", kvId.toInt()}, {"kvId", kvId},         {"kvIdAlt", ""},
                {"displayName", "KV-" + kvId}, {"modenamelist", ""}, {"portnamelist", ""}, {"savemodelist", ""},
                {"data", data},       {"layoutData", ""},       {"listorder", 0}};
    return DeviceItem::fromMap(map);
}

} // namespace kelzo::test
