/*
 * Plays a TLS server whose handshake works but whose HTTP reply is missing or slow.
 * incomingConnection() turns a descriptor into an encrypted socket and collects the request head;
 * answer() then puts the whole reply into m_left, from which one shared timer sends a piece to
 * each connection per tick. The constructor cannot return a failure, so problem() has to be looked
 * at before the shape is used.
 */
#include "peers/tls_shape.h"

#include "peers/peer_shapes.h"

#include <QRandomGenerator>
#include <QSslConfiguration>

namespace kelzo::test {

// The null address stands for "choose one" in the other constructor.
TlsShape::TlsShape(Kind kind, quint16 port, QObject *parent) : TlsShape(kind, QHostAddress(), port, parent) {}

TlsShape::TlsShape(Kind kind, const QHostAddress &address, quint16 port, QObject *parent)
    : QTcpServer(parent), m_kind(kind)
{
    m_identity = m_maker.selfSigned(QStringLiteral("tv"));
    if (m_identity.certPath.isEmpty()) {
        m_problem = QStringLiteral("no certificate: ") + m_maker.error();
        return;
    }
    bool bound = false;
    if (!address.isNull()) {
        m_address = address;
        bound = listen(address, port);
    } else if (port == 0) {
        bound = listen(QHostAddress::LocalHost, 0);
    } else {
        for (int attempt = 0; attempt < 20 && !bound; ++attempt) {
            QRandomGenerator *random = QRandomGenerator::global();
            m_address = QHostAddress(QStringLiteral("127.%1.%2.%3")
                                         .arg(random->bounded(1, 255))
                                         .arg(random->bounded(0, 256))
                                         .arg(random->bounded(2, 255)));
            bound = listen(m_address, port);
        }
    }
    if (!bound)
        m_problem = QStringLiteral("no loopback address could be bound");
    // A byte a second, or 1 KB every 100 ms.
    m_pace.setInterval(kind == tricklingAfterHandshake ? 1000 : 100);
    connect(&m_pace, &QTimer::timeout, this, [this] {
        // The loop header has no increment because erase() already returns the next entry. A
        // finished reply is dropped one tick after its last piece, and the connection stays open.
        for (auto it = m_left.begin(); it != m_left.end();) {
            QSslSocket *socket = it.key();
            if (socket->state() != QAbstractSocket::ConnectedState || it.value().isEmpty()) {
                it = m_left.erase(it);
                continue;
            }
            // At 1024 bytes per 100 ms, a 30 KB body takes about 3 seconds.
            const qsizetype chunk = m_kind == tricklingAfterHandshake ? 1 : 1024;
            socket->write(it.value().left(chunk));
            it.value().remove(0, chunk);
            ++it;
        }
    });
}

TlsShape::~TlsShape()
{
    m_pace.stop();
    // keys() returns a copy, which matters here: abort() emits disconnected, whose handler removes
    // the socket from m_left during the loop.
    for (QSslSocket *socket : m_left.keys())
        socket->abort();
}

void TlsShape::incomingConnection(qintptr descriptor)
{
    auto *socket = new QSslSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(m_identity.certificate());
    configuration.setPrivateKey(m_identity.key());
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    socket->setSslConfiguration(configuration);
    connect(socket, &QSslSocket::encrypted, this, [this] { ++m_handshakes; });
    // Shared by the handler's calls, since a head may arrive in several reads. Nothing is answered
    // before the blank line that ends it, and no second reply starts while one is still being
    // sent.
    auto head = std::make_shared<QByteArray>();
    connect(socket, &QSslSocket::readyRead, this, [this, socket, head] {
        *head += socket->readAll();
        if (!head->contains("\r\n\r\n") || m_left.contains(socket))
            return;
        answer(socket);
    });
    connect(socket, &QSslSocket::disconnected, this, [this, socket] {
        m_left.remove(socket);
        socket->deleteLater();
    });
    // Comes last: the certificate, key and handlers have to be in place before the handshake
    // begins.
    socket->startServerEncryption();
}

void TlsShape::answer(QSslSocket *socket)
{
    switch (m_kind) {
    case quietAfterHandshake:
        return;
    // The 1000 bytes of padding alone take over 16 minutes at one byte a second.
    case tricklingAfterHandshake:
        // Never whole within a test's patience: its head alone takes longer.
        m_left.insert(socket, QByteArray("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                                         "X-Padding: ")
                                  + QByteArray(1000, 'x') + "\r\n\r\n");
        break;
    case steadyAfterHandshake:
        m_left.insert(socket, "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: "
                                  + QByteArray::number(m_steadyLength) + "\r\n\r\n"
                                  + PeerShape::steadyBody(m_steadyLength));
        break;
    }
    // A running timer is left alone, as a restart would delay the next piece of the other
    // connections.
    if (!m_pace.isActive())
        m_pace.start();
}

} // namespace kelzo::test
