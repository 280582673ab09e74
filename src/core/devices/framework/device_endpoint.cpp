/*
 * Splits a typed address into scheme, host and port, and joins them again for requests. parse()
 * strips from the outside in: scheme, then path, then port, with brackets marking an IPv6 host.
 * authority() puts back the brackets that parse() removed.
 */
#include "core/devices/framework/device_endpoint.h"

namespace kelzo {

std::optional<DeviceEndpoint> DeviceEndpoint::parse(const QString &address)
{
    DeviceEndpoint endpoint;
    QString rest = address.trimmed();
    for (const char *scheme : {"http", "https"}) {
        const QString prefix = QString::fromLatin1(scheme) + QStringLiteral("://");
        if (rest.startsWith(prefix, Qt::CaseInsensitive)) {
            endpoint.scheme = QString::fromLatin1(scheme);
            rest = rest.mid(prefix.size());
            break;
        }
    }
    const qsizetype slash = rest.indexOf(u'/');
    if (slash >= 0)
        rest.truncate(slash);
    QString portText;
    if (rest.startsWith(u'[')) {
        const qsizetype close = rest.indexOf(u']');
        if (close < 0)
            return std::nullopt;
        // For "[::1]:80" the closing bracket is at 4, so the host is the 3 characters "::1" and
        // ":80" is left for the port.
        endpoint.host = rest.mid(1, close - 1);
        const QString after = rest.mid(close + 1);
        if (!after.isEmpty()) {
            if (!after.startsWith(u':'))
                return std::nullopt;
            portText = after.mid(1);
        }
    } else if (rest.count(u':') == 1) {
        const qsizetype colon = rest.indexOf(u':');
        endpoint.host = rest.left(colon);
        portText = rest.mid(colon + 1);
    } else {
        // A bare host, or an IPv6 address without brackets (no port then).
        endpoint.host = rest;
    }
    if (endpoint.host.isEmpty() || endpoint.host.contains(u' '))
        return std::nullopt;
    // A null text means no port was given. "host:" leaves an empty text that is not null, which
    // fails the conversion and rejects the address.
    if (!portText.isNull()) {
        bool ok = false;
        const uint port = portText.toUInt(&ok);
        if (!ok || port == 0 || port > 65535)
            return std::nullopt;
        endpoint.port = quint16(port);
    }
    return endpoint;
}

DeviceEndpoint DeviceEndpoint::of(const QString &address)
{
    if (auto endpoint = parse(address))
        return *endpoint;
    // The whole text becomes the host, untrimmed, with the default scheme and port.
    DeviceEndpoint endpoint;
    endpoint.host = address;
    return endpoint;
}

QString DeviceEndpoint::authority() const
{
    // A colon in the host marks it as IPv6; without brackets its last group could not be told from
    // a port.
    const QString shownHost = host.contains(u':') ? u'[' + host + u']' : host;
    return port ? shownHost + u':' + QString::number(port) : shownHost;
}

QString DeviceEndpoint::url(const QString &path) const
{
    return scheme + QStringLiteral("://") + authority() + path;
}

} // namespace kelzo
