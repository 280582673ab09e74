/*
 * Routes a device's requests, line connections, listeners and datagrams either to the network or
 * to a demo in this process. Each entry point asks currentDemo first, which makes the demo once
 * and keeps it, so they all talk to the same demo state. HTTP requests to the network pass through
 * cancellable, which adds the token set by followCancel, and network line sockets watch that same
 * token. The demo branches use neither the token nor a wait.
 */
#include "core/devices/framework/device_transport.h"

#include "core/common/ipv4_text.h"
#include "core/common/value_helpers.h"
#include "core/devices/framework/demo_endpoint.h"
#include "core/devices/framework/demo_line_listener.h"
#include "core/devices/framework/demo_line_socket.h"
#include "core/devices/framework/device_endpoint.h"
#include "core/devices/framework/tcp_line_listener.h"
#include "core/services/http/http_client.h"
#include "core/services/http/http_service.h"

#include <QUrl>

namespace kelzo {

DeviceTransport::DeviceTransport(HttpService &http, DemoFactory demo) : m_http(http), m_makeDemo(std::move(demo)) {}

DeviceTransport::~DeviceTransport() = default;

DemoEndpoint *DeviceTransport::currentDemo() const
{
    // Asked again until the record is set; once made, kept.
    if (!m_demo && m_makeDemo)
        m_demo = m_makeDemo();
    // Stays null while the factory declines, so a call made before the record is filled in does
    // not settle the matter for later calls.
    return m_demo.get();
}

HttpResponse DeviceTransport::askDemo(DemoEndpoint &demo, QByteArray method, const QUrl &url, QByteArray body,
                                      const HttpOptions &options)
{
    DemoEndpoint::Request request{method, url.authority(), url.path(QUrl::FullyEncoded), std::move(body),
                                  options.headers};
    if (url.hasQuery())
        request.path += QLatin1Char('?') + url.query(QUrl::FullyEncoded);
    if (!options.contentType.isEmpty())
        request.headers.append({QByteArrayLiteral("Content-Type"), options.contentType.toLatin1()});
    HttpResponse response = demo.answer(request);
    response.url = url;
    // Matches the network side, so the session's error handling runs for a demo too: a 404 is
    // returned as a reply, a 503 throws. The URL is set first because the error carries the
    // response.
    if (response.statusCode >= 500)
        throw HttpError(HttpErrorKind::badResponse,
                        QStringLiteral("The demo answered %1 with status %2").arg(request.path).arg(response.statusCode),
                        std::move(method), url, response);
    return response;
}

QCoro::Task<HttpResponse> DeviceTransport::get(QString url, HttpOptions options)
{
    const QUrl parsed(url, QUrl::TolerantMode);
    if (DemoEndpoint *demo = currentDemo())
        co_return askDemo(*demo, QByteArrayLiteral("GET"), parsed, QByteArray(), options);
    co_return co_await m_http.get(std::move(url), cancellable(std::move(options)));
}

QCoro::Task<HttpResponse> DeviceTransport::post(QString url, QByteArray body, HttpOptions options)
{
    const QUrl parsed(url, QUrl::TolerantMode);
    if (DemoEndpoint *demo = currentDemo())
        co_return askDemo(*demo, QByteArrayLiteral("POST"), parsed, std::move(body), options);
    co_return co_await m_http.post(std::move(url), std::move(body), cancellable(std::move(options)));
}

QCoro::Task<HttpResponse> DeviceTransport::sendUnlogged(QByteArray method, QUrl url, QByteArray body, HttpOptions options)
{
    if (DemoEndpoint *demo = currentDemo())
        co_return askDemo(*demo, std::move(method), url, std::move(body), options);
    co_return co_await HttpClient::send(m_http.client(), std::move(method), std::move(url), std::move(body),
                                        cancellable(std::move(options)));
}

QCoro::Task<HttpResponse> DeviceTransport::send(QByteArray method, QString url, QByteArray body, HttpOptions options)
{
    co_return co_await sendUnlogged(std::move(method), QUrl(url, QUrl::TolerantMode), std::move(body), std::move(options));
}

HttpOptions DeviceTransport::cancellable(HttpOptions options) const
{
    // A token the caller supplied wins; without one, and with no followCancel before, the options
    // pass through unchanged.
    if (!options.cancelToken)
        options.cancelToken = m_cancel;
    return options;
}

QTcpSocket *DeviceTransport::lineSocket(QObject *parent)
{
    // The call also makes the demo if needed, so m_demo is set on the next line; the socket takes
    // the shared pointer, not the raw one, to keep the demo alive.
    if (currentDemo())
        return new DemoLineSocket(m_demo, parent);
    auto *socket = new QTcpSocket(parent);
    if (m_cancel) {
        // A token cancelled earlier will not signal this new socket, so the abort is posted
        // instead. Queued, it runs from the event loop after the caller has had the chance to
        // start connecting; aborting at once would find nothing to end.
        if (m_cancel->isCancelled())
            QMetaObject::invokeMethod(socket, &QTcpSocket::abort, Qt::QueuedConnection);
        else
            QObject::connect(m_cancel.data(), &HttpCancelToken::cancelled, socket, &QTcpSocket::abort,
                             Qt::QueuedConnection);
    }
    return socket;
}

LineListener *DeviceTransport::lineListener(QObject *parent)
{
    if (currentDemo())
        return new DemoLineListener(m_demo, parent);
    return new TcpLineListener(parent);
}

QCoro::Task<QList<UdpReply>> DeviceTransport::sendAndListenUdp(quint16 port, QByteArray bytes, QString localIp,
                                                               std::chrono::milliseconds listenFor, UdpListenOptions options)
{
    if (DemoEndpoint *demo = currentDemo()) {
        // No socket, so no local port of its own to name in the request.
        const QByteArray data = options.buildSendData ? options.buildSendData(0) : bytes;
        // Without a host the datagram counts as a broadcast, so the demo sees the address a real
        // broadcast would use.
        const QString host = options.host.isEmpty() ? QStringLiteral("255.255.255.255") : options.host;
        QList<UdpReply> replies;
        for (DemoEndpoint::Datagram &answer : demo->datagramSent({host, port, data}))
            replies.append({std::move(answer.data), std::move(answer.host), answer.port});
        co_return replies;
    }
    co_return co_await sendAndListenUDPFrom(port, std::move(bytes), std::move(localIp), listenFor, std::move(options));
}

std::chrono::milliseconds DeviceTransport::pause(std::chrono::milliseconds device) const
{
    // Asks for the demo at each call, so a pause of 200 ms stays 200 ms for a real device and
    // becomes 0 for a demo.
    return currentDemo() ? std::chrono::milliseconds(0) : device;
}

bool DeviceTransport::reachesIpv4(const QString &address) const
{
    const std::optional<DeviceEndpoint> endpoint = DeviceEndpoint::parse(address);
    // The address must parse even for a demo; only the IPv4 check is waived there.
    return endpoint && (currentDemo() || isDeviceIpv4(endpoint->host));
}

} // namespace kelzo
