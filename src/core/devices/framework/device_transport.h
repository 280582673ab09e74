#pragma once

// The way a family's session reaches its device. Requests go out through the
// application's HTTP client, unless the record is a demo whose family has a
// demo: then every request, whatever host it names, goes to the family's demo
// endpoint in this process, made on the first request and kept for the
// transport's life, so a demo never reaches the network. Either way the
// session, the parser and the device object above it run the same code.
#include "core/services/http/http_types.h"

#include <QCoro/QCoroTask>
#include <functional>
#include <memory>

namespace kelzo {

class DemoEndpoint;
class HttpService;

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

    // `address` ("host" or "host:port") names a dotted IPv4 host, or the
    // record is a demo, whose demo answers for every address.
    bool reachesIpv4(const QString &address) const;

    // The demo endpoint once made; nullptr before and for real devices.
    DemoEndpoint *demo() const { return m_demo.get(); }

private:
    DemoEndpoint *currentDemo() const;
    HttpResponse askDemo(DemoEndpoint &demo, QByteArray method, const QUrl &url, QByteArray body,
                         const HttpOptions &options);

    HttpService &m_http;
    DemoFactory m_makeDemo;
    mutable std::unique_ptr<DemoEndpoint> m_demo;
};

} // namespace kelzo
