#include "core/devices/kv719/switch_http.h"

#include "core/services/http/http_service.h"

namespace kelzo::kv719 {

namespace {

// One deadline for the whole exchange: a switch that accepts the connection
// and then stays silent is given up on when the request's time is over, not
// after a connect time-out followed by a second one for the reply.
constexpr int kRequestDeadline_ms = 5000;

} // namespace

QCoro::Task<CgiReply> cgiGet(HttpService &http, const QString &url)
{
    HttpOptions options;
    options.totalTimeout_ms = kRequestDeadline_ms;
    const HttpResponse response = co_await http.get(url, options);
    co_return CgiReply{response.statusCode, response.body};
}

QCoro::Task<CgiReply> cgiPost(HttpService &http, const QString &url, const QByteArray &formBody, int timeoutMs)
{
    HttpOptions options = HttpService::createOptions(QStringLiteral("application/x-www-form-urlencoded"), {},
                                                     timeoutMs, timeoutMs);
    options.totalTimeout_ms = timeoutMs;
    const HttpResponse response = co_await http.post(url, formBody, options);
    co_return CgiReply{response.statusCode, response.body};
}

} // namespace kelzo::kv719
