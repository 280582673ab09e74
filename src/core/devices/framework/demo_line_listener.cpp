/*
 * Plays a TCP server for the session by registering with the demo endpoint and queueing the
 * sockets takeConnection() makes. The session hears of a connection through newConnection() and
 * fetches it with nextPendingConnection(), which also starts the delivery of its bytes. The
 * endpoint is held weakly, so a listener does not keep it alive.
 */
#include "core/devices/framework/demo_line_listener.h"

#include "core/devices/framework/demo_endpoint.h"
#include "core/devices/framework/demo_line_socket.h"

#include <utility>

namespace kelzo {

DemoLineListener::DemoLineListener(std::weak_ptr<DemoEndpoint> demo, QObject *parent)
    : LineListener(parent), m_demo(std::move(demo))
{
}

DemoLineListener::~DemoLineListener()
{
    // The endpoint holds a plain pointer to this listener, so it has to be withdrawn before the
    // object goes.
    close();
}

bool DemoLineListener::listen(const QHostAddress &address, quint16 port)
{
    // Listening again first drops the earlier registration and the connections still waiting, so
    // the endpoint does not list this object twice.
    close();
    const std::shared_ptr<DemoEndpoint> demo = m_demo.lock();
    if (!demo) {
        m_error = QStringLiteral("The demo is gone");
        return false;
    }
    m_address = address;
    m_port = port;
    m_listening = true;
    m_error.clear();
    demo->addListener(this);
    return true;
}

void DemoLineListener::close()
{
    if (!m_listening)
        return;
    m_listening = false;
    if (const std::shared_ptr<DemoEndpoint> demo = m_demo.lock())
        demo->removeListener(this);
    for (const QPointer<DemoLineSocket> &socket : std::as_const(m_pending))
        if (socket)
            socket->deleteLater();
    m_pending.clear();
}

bool DemoLineListener::isListening() const
{
    return m_listening;
}

QHostAddress DemoLineListener::serverAddress() const
{
    return m_listening ? m_address : QHostAddress();
}

quint16 DemoLineListener::serverPort() const
{
    return m_listening ? m_port : 0;
}

QString DemoLineListener::errorString() const
{
    return m_error;
}

QTcpSocket *DemoLineListener::nextPendingConnection()
{
    // A socket destroyed while it waited leaves a null QPointer here, which is skipped.
    while (!m_pending.isEmpty())
        if (DemoLineSocket *socket = m_pending.takeFirst()) {
            socket->takenBySession();
            return socket;
        }
    return nullptr;
}

bool DemoLineListener::takeConnection(const QString &from, const QString &host, quint16 port, const QByteArray &bytes)
{
    // On a wildcard address the host is not compared; the port alone decides.
    const bool anyAddress = m_address == QHostAddress::Any || m_address == QHostAddress::AnyIPv4;
    if (!m_listening || port != m_port || (!anyAddress && QHostAddress(host) != m_address))
        return false;
    m_pending.append(DemoLineSocket::incoming(from, bytes, this));
    // As a server's, the news of the connection comes from the event loop.
    QPointer<DemoLineListener> self(this);
    QMetaObject::invokeMethod(
        this,
        [this, self] {
            if (self && m_listening)
                Q_EMIT newConnection();
        },
        Qt::QueuedConnection);
    return true;
}

} // namespace kelzo
