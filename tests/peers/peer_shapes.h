#pragma once

// A loopback peer of each way a device fails an exchange: nothing answers the
// connect, the connect is refused, the connection is reset as the request
// arrives, it is taken and nothing comes back, an HTTP reply whose body comes one
// byte a second, and a host name whose look-up never gets an answer; an HTTP
// reply that stops after its first byte; and beside them the healthy slow
// device, whose reply comes at a steady 10 KB/s.
#include "support/loopback.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace kelzo::test {

// Gives `name` the addresses of its own for the process, answered by the
// resolver of the test's namespace (which answers no other name at all).
// Empty when done; else why it could not be (it needs the test's own user
// and network namespace, scripts/in_namespace.sh).
QString giveNameAddresses(const QString &name, const QList<QHostAddress> &addresses);

// How long a look-up of a name the resolver never answers takes (2 s unless
// set); set before the first name is given or asked for.
void setResolverWait(int seconds);

class PeerShape : public QObject
{
    Q_OBJECT
public:
    enum Kind {
        silent,
        refusing,
        resetting,
        acceptingSilent,
        trickling,
        unresolvedName,
        stallingAfterByte,
        steady,
        // Resets each connection a moment after it took it, before any request.
        droppingAtAccept,
    };
    Q_ENUM(Kind)

    // On a free port of 127.0.0.1, or with `port` given on that port of a
    // free loopback address (a client that dials a fixed port).
    explicit PeerShape(Kind kind, quint16 port = 0, QObject *parent = nullptr);
    // At `address` (a loopback one of the test's own namespace), at `port` or a free one.
    PeerShape(Kind kind, const QHostAddress &address, quint16 port = 0, QObject *parent = nullptr);
    ~PeerShape() override;

    Kind kind() const { return m_kind; }
    // Empty when the shape is set up; else why it could not be.
    const QString &problem() const { return m_problem; }
    // A loopback address, or for unresolvedName the name that is never answered.
    QString host() const { return m_kind == unresolvedName ? m_name : m_address.toString(); }
    quint16 port() const { return m_port; }
    QString address() const { return host() + QLatin1Char(':') + QString::number(port()); }
    // Connections the peer took, and of those the ones the client closed.
    int connections() const { return m_connections; }
    int closedConnections() const { return m_closed; }
    // The body a steady peer sends, 1 KB every 100 ms; 10 KB unless set.
    void setSteadyLength(qint64 bytes) { m_steadyLength = bytes; }
    qint64 steadyLength() const { return m_steadyLength; }
    // The body of a steady reply.
    static QByteArray steadyBody(qint64 bytes);

private:
    bool bindSomewhere(quint16 port);
    bool bindAt(const QHostAddress &address, quint16 port);
    void onConnection();
    void nameTheUnresolved();

    Kind m_kind;
    QString m_problem;
    QString m_name;
    QHostAddress m_address{QHostAddress::LocalHost};
    quint16 m_port = 0;
    int m_fd = -1; // the listener whose accept queue is full
    QTcpSocket m_filler;
    QTcpSocket m_bound; // held without listening: connects are refused
    QTcpServer m_server;
    QTimer m_drip;
    QList<QPointer<QTcpSocket>> m_dripping;
    QTimer m_pour;
    QHash<QTcpSocket *, qint64> m_pouring; // bytes of the body still to send
    qint64 m_steadyLength = 10 * 1024;
    int m_connections = 0;
    int m_closed = 0;
};

} // namespace kelzo::test
