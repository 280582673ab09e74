#pragma once

// The application's TCP listener on which KV-627 units send the answers to
// binary commands. Each connection has its own buffer from which whole frames
// are cut. Only the units of the installation may connect, and a frame is
// taken only when the address it names is the connection's own. It listens
// through a listener its maker gives (the device's transport's).
#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QTcpSocket;

namespace kelzo {
class LineListener;
}

namespace kelzo::kv627 {

class ReplyServer : public QObject
{
    Q_OBJECT
public:
    using PeerFilter = std::function<bool(const QString &peerIp)>;
    // Makes a listener owned by the given parent.
    using ListenerMaker = std::function<LineListener *(QObject *parent)>;

    ReplyServer(PeerFilter isKnownUnit, ListenerMaker makeListener, QObject *parent = nullptr);
    ~ReplyServer() override;

    // Listens on `address`:`port`; false (and the reason in the log) when it cannot.
    bool listen(const QHostAddress &address, quint16 port);
    void close();
    bool isListening() const;
    QHostAddress address() const;
    int openConnections() const { return int(m_buffers.size()); }

Q_SIGNALS:
    // A whole frame whose named address matches `peerIp` (or names none).
    void frameReceived(const QByteArray &frame, const QString &peerIp);
    void closed();

private:
    void onNewConnection();
    void onData(QTcpSocket *socket);
    void drop(QTcpSocket *socket, const QString &why);

    PeerFilter m_isKnownUnit;
    ListenerMaker m_makeListener;
    LineListener *m_server = nullptr;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};

// The IPv4 text of a peer, also when the socket reports it in IPv6 form.
QString ipv4Text(const QHostAddress &address);

} // namespace kelzo::kv627
