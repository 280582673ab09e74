#pragma once

// The way a family's session reaches its device. Requests go out through the
// application's HTTP client, unless the record is a demo whose family has a
// demo: then every request, whatever host it names, goes to the family's demo
// endpoint in this process, made on the first request and kept for the
// transport's life, so a demo never reaches the network. The same holds for
// a command line: `lineSocket` gives a network socket, or one whose peer is
// the demo; for the connections a device opens to the application
// (`lineListener`) and for datagrams (`sendAndListenUdp`). Either way the
// session, the parser and the device object above it run the same code.
#include "core/common/udp_sender.h"
#include "core/services/http/http_types.h"

#include <QCoro/QCoroTask>
#include <QTcpSocket>
#include <chrono>
#include <functional>
#include <memory>

namespace kelzo {

class DemoEndpoint;
class HttpService;
class LineListener;


class DeviceTransport
{
public:
    // Makes the demo for the record as it is then; nullptr when the record is
    // no demo or its family has none.
    using DemoFactory = std::function<std::unique_ptr<DemoEndpoint>()>;

    explicit DeviceTransport(HttpService &http, DemoFactory demo = {});
    ~DeviceTransport();
    DeviceTransport(const DeviceTransport &) = delete;
    DeviceTransport &operator=(const DeviceTransport &) = delete;

    // As HttpService: statuses below 500 are replies, the rest throws HttpError.
    QCoro::Task<HttpResponse> get(QString url, HttpOptions options = {});
    QCoro::Task<HttpResponse> post(QString url, QByteArray body, HttpOptions options = {});
    // Straight to the HTTP client, past the service's log of failed URLs: for
    // a request whose URL carries credentials.
    QCoro::Task<HttpResponse> sendUnlogged(QByteArray method, QUrl url, QByteArray body, HttpOptions options = {});
    // As HttpClient::send: straight to the client, which logs no reply body
    // (a login's reply may hold the device's secrets).
    QCoro::Task<HttpResponse> send(QByteArray method, QString url, QByteArray body, HttpOptions options = {});

    // `address` ("host" or "host:port") names a dotted IPv4 host, or the
    // record is a demo, whose demo answers for every address.
    bool reachesIpv4(const QString &address) const;

    // The pause `device` that a device needs between two requests it cannot
    // take back to back; none for a demo, which takes them as they come.
    std::chrono::milliseconds pause(std::chrono::milliseconds device) const;

    // A socket for the device's command line, owned by `parent`: a network
    // one, or for a demo one that the demo endpoint answers. The caller
    // connects it as any QTcpSocket.
    QTcpSocket *lineSocket(QObject *parent);

    // A listener for the connections the device opens to the application
    // (a reply server), owned by `parent`: a TCP server, or for a demo one
    // that binds nothing and takes the connections of the demo's devices.
    LineListener *lineListener(QObject *parent);

    // As sendAndListenUDPFrom; for a demo nothing is sent and the replies
    // are the demo's devices' answers, at once.
    QCoro::Task<QList<UdpReply>> sendAndListenUdp(quint16 port, QByteArray bytes, QString localIp,
                                                  std::chrono::milliseconds listenFor, UdpListenOptions options = {});

    // Requests and line sockets made from now on end when `token` is
    // cancelled (a request that carries a token of its own keeps that one):
    // a login given up on screen ends on the wire too.
    void followCancel(QPointer<HttpCancelToken> token) { m_cancel = std::move(token); }

    // The demo endpoint once made; nullptr before and for real devices.
    DemoEndpoint *demo() const { return m_demo.get(); }
    // The record's demo, made now if it is not yet; nullptr for real devices.
    // For a family whose units are reached by a transport of its own.
    DemoEndpoint *currentDemo() const;

private:
    HttpResponse askDemo(DemoEndpoint &demo, QByteArray method, const QUrl &url, QByteArray body,
                         const HttpOptions &options);

    HttpOptions cancellable(HttpOptions options) const;

    HttpService &m_http;
    DemoFactory m_makeDemo;
    QPointer<HttpCancelToken> m_cancel;
    // Shared with the demo's sockets, which may outlive the transport by a
    // moment while their owner is torn down.
    mutable std::shared_ptr<DemoEndpoint> m_demo;
};

} // namespace kelzo
