#include "core/devices/framework/demo_endpoint.h"

namespace kelzo {

DemoEndpoint::~DemoEndpoint() = default;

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
