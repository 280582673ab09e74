/*
 * Answers requests from a table of routes that a derived class fills through serve(), passing a
 * request to the handler of the first route that fits.
 */
#include "core/devices/framework/demo_http_device.h"

#include <QUrl>

namespace kelzo {

void DemoHttpDevice::serve(QByteArray method, QString path, Handler handler)
{
    const bool prefix = path.endsWith(QLatin1Char('*'));
    if (prefix)
        path.chop(1);
    m_routes.append({std::move(method), std::move(path), prefix, std::move(handler)});
}

HttpResponse DemoHttpDevice::answer(const Request &request)
{
    // Routes are tried in the order serve() added them, so a specific path must be added before a
    // prefix that covers it.
    for (const Route &route : std::as_const(m_routes)) {
        if (route.method != request.method)
            continue;
        // A prefix is compared with the query included, so "/get?cmd=*" fits "/get?cmd=status"; an
        // exact route ignores the query.
        const bool matches = route.prefix ? request.path.startsWith(route.path) : pathOf(request) == route.path;
        if (matches)
            return route.handler(request);
    }
    return text(QByteArrayLiteral("Not Found"), 404);
}

HttpResponse DemoHttpDevice::text(QByteArray body, int status)
{
    return reply(status, std::move(body), QByteArrayLiteral("text/plain"));
}

QString DemoHttpDevice::pathOf(const Request &request)
{
    const qsizetype query = request.path.indexOf(QLatin1Char('?'));
    return query < 0 ? request.path : request.path.left(query);
}

QString DemoHttpDevice::queryOf(const Request &request)
{
    const qsizetype query = request.path.indexOf(QLatin1Char('?'));
    return query < 0 ? QString() : QUrl::fromPercentEncoding(request.path.mid(query + 1).toUtf8());
}

} // namespace kelzo
