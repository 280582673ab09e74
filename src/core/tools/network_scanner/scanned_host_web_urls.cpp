#include "core/tools/network_scanner/scanned_host_web_urls.h"

#include <QUrl>

namespace kelzo::scanner {

QString ScannedHostWebUrls::uriForPort(const QString &ip, int port)
{
    const QString scheme = (port == 443 || port == 8443) ? QStringLiteral("https") : QStringLiteral("http");
    QString uri = scheme + QStringLiteral("://") + ip;
    if (port != 80 && port != 443)
        uri += QStringLiteral(":%1").arg(port);
    return uri;
}

QStringList ScannedHostWebUrls::forHost(const ScannedHost &host)
{
    QStringList out;
    for (int port : {443, 8443, 8080, 80}) {
        if (!host.openPorts.contains(port))
            continue;
        const QString uri = uriForPort(host.ip, port);
        if (!out.contains(uri))
            out.append(uri);
    }
    if (!out.isEmpty())
        return out;
    if (host.tlsSubject)
        return {uriForPort(host.ip, 443)};
    if (host.httpTitle || host.httpServer)
        return {uriForPort(host.ip, 80)};
    return {};
}

std::optional<QString> ScannedHostWebUrls::primaryFor(const ScannedHost &host)
{
    const QStringList all = forHost(host);
    if (all.isEmpty())
        return std::nullopt;
    return all.first();
}

QString ScannedHostWebUrls::labelFor(const QString &uri)
{
    const QUrl url(uri);
    const int port = url.port(url.scheme() == QStringLiteral("https") ? 443 : 80);
    if (port == 80 || port == 443)
        return url.scheme() + QStringLiteral("://") + url.host();
    return uri;
}

} // namespace kelzo::scanner
