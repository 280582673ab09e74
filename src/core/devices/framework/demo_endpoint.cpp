/*
 * Gives an endpoint's plain answers, which are no datagrams, a 404 and no line bytes, and offers
 * session connections to the registered listeners. They are asked in order of registration until
 * one takes the connection. The listeners are held as bare pointers and not deleted here, so each
 * must be removed before it is destroyed.
 */
#include "core/devices/framework/demo_endpoint.h"

#include "core/devices/framework/demo_line_listener.h"

namespace kelzo {

DemoEndpoint::~DemoEndpoint() = default;

QList<DemoEndpoint::Datagram> DemoEndpoint::datagramSent(const Datagram &)
{
    return {};
}

void DemoEndpoint::addListener(DemoLineListener *listener)
{
    // Adding a listener twice must not make it be asked twice for one connection.
    if (!m_listeners.contains(listener))
        m_listeners.append(listener);
}

void DemoEndpoint::removeListener(DemoLineListener *listener)
{
    m_listeners.removeAll(listener);
}

bool DemoEndpoint::connectToSession(const QString &from, const QString &host, quint16 port, const QByteArray &bytes)
{
    // A copy: a listener may be closed while it takes the connection.
    const QList<DemoLineListener *> listeners = m_listeners;
    // Membership is tested before the pointer is used: if the first listener's call removes the
    // second, the second is skipped.
    for (DemoLineListener *listener : listeners)
        if (m_listeners.contains(listener) && listener->takeConnection(from, host, port, bytes))
            return true;
    return false;
}

HttpResponse DemoEndpoint::answer(const Request &)
{
    return reply(404, QByteArray(), QByteArrayLiteral("text/plain"));
}

std::optional<QByteArray> DemoEndpoint::lineOpened(const Line &)
{
    return std::nullopt;
}

QByteArray DemoEndpoint::lineReceived(const Line &, const QByteArray &)
{
    return QByteArray();
}

HttpResponse DemoEndpoint::reply(int status, QByteArray body, QByteArray contentType)
{
    HttpResponse response;
    response.statusCode = status;
    response.reasonPhrase = status == 200 ? QByteArrayLiteral("OK") : QByteArray();
    response.headers.append({QByteArrayLiteral("Content-Type"), std::move(contentType)});
    response.body = std::move(body);
    return response;
}

} // namespace kelzo
