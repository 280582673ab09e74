#pragma once

// A TLS device on loopback that finishes every handshake with a self-signed
// certificate and then fails the exchange on top of it: it keeps quiet, or
// answers a byte a second; and beside them the healthy slow device, whose
// HTTP reply comes at a steady 10 KB/s.
#include "peers/remote_tls_peer.h"

#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTimer>

namespace kelzo::test {

class TlsShape : public QTcpServer
{
    Q_OBJECT
public:
    enum Kind { quietAfterHandshake, tricklingAfterHandshake, steadyAfterHandshake };
    Q_ENUM(Kind)

    // On a free port of 127.0.0.1, or with `port` given on that port of a
    // free loopback address.
    explicit TlsShape(Kind kind, quint16 port = 0, QObject *parent = nullptr);
    // At `address` (a loopback one of the test's own namespace), at `port` or a free one.
    TlsShape(Kind kind, const QHostAddress &address, quint16 port = 0, QObject *parent = nullptr);
    ~TlsShape() override;

    // Empty when the shape is set up; else why it could not be.
    const QString &problem() const { return m_problem; }
    QString host() const { return m_address.toString(); }
    quint16 port() const { return serverPort(); }
    // Handshakes finished.
    int handshakes() const { return m_handshakes; }
    // The body a steady device sends, 1 KB every 100 ms.
    void setSteadyLength(qint64 bytes) { m_steadyLength = bytes; }

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void answer(QSslSocket *socket);

    Kind m_kind;
    QString m_problem;
    QHostAddress m_address{QHostAddress::LocalHost};
    TlsCertificateMaker m_maker;
    TlsIdentity m_identity;
    QTimer m_pace;
    // Of each connection, what is left to send.
    QHash<QSslSocket *, QByteArray> m_left;
    int m_handshakes = 0;
    qint64 m_steadyLength = 30 * 1024;
};

} // namespace kelzo::test
