#include "core/devices/framework/demo_endpoint.h"

namespace kelzo {

DemoEndpoint::~DemoEndpoint() = default;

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
