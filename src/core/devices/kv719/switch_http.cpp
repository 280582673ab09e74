#include "core/devices/kv719/switch_http.h"

#include "core/services/http/http_service.h"

namespace kelzo::kv719 {

QCoro::Task<CgiReply> cgiGet(HttpService &http, const QString &url)
{
    const HttpResponse response = co_await http.get(url);
    co_return CgiReply{response.statusCode, response.body};
}

QCoro::Task<CgiReply> cgiPost(HttpService &http, const QString &url, const QByteArray &formBody, int timeoutMs)
{
    HttpOptions options = HttpService::createOptions(QStringLiteral("application/x-www-form-urlencoded"), {},
                                                     timeoutMs, timeoutMs);
    const HttpResponse response = co_await http.post(url, formBody, options);
    co_return CgiReply{response.statusCode, response.body};
}

} // namespace kelzo::kv719
