#include "core/tools/provisioning/bench/bench_http_root_probe.h"

#include "core/devices/kv627/provisioning/ip681_root_parser.h"
#include "core/devices/kv627/provisioning/ip687_http_transport.h"

#include <QUrl>

namespace kelzo::provisioning {

using kv627::Ip681RootParser;
using kv627::Ip687LansetParser;

QCoro::Task<std::optional<QString>> BenchHttpRootProbe::fetchRootHtml(const NetworkInfo *network, QString ip,
                                                                      std::chrono::milliseconds timeout)
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(ip);
    url.setPath(QStringLiteral("/"));
    try {
        // The transport's one deadline covers connect, send and receive.
        const HttpResponse response = co_await kv627::ip687HttpGet(network, url, timeout);
        if (response.statusCode != 200)
            co_return std::nullopt;
        co_return QString::fromUtf8(response.body);
    } catch (const std::exception &) {
        co_return std::nullopt;
    }
}

BenchHttpDeviceKind BenchHttpRootProbe::classify(const QString &page)
{
    const QString lower = page.toLower();
    const auto has = [&lower](const char *needle) { return lower.contains(QLatin1String(needle)); };
    if (has("iptv tx login") || (has("iptv tx") && has("userlogin")))
        return BenchHttpDeviceKind::ip681Encoder;
    if (has("iptv rx information") || (has("iptv rx") && has("cfg_macaddr")))
        return BenchHttpDeviceKind::ip681Decoder;
    if (has("h.264 hdmi encoder") && has("userlogin"))
        return BenchHttpDeviceKind::ip681Encoder;
    if (has("h.264 hdmi decoder") && has("cfg_macaddr"))
        return BenchHttpDeviceKind::ip681Decoder;
    if (Ip687LansetParser::parse(page))
        return BenchHttpDeviceKind::ip687;
    if (has("menu.js") && has("frame.js") && (has("lanset") || has("rcreatmenubody")))
        return BenchHttpDeviceKind::ip687;
    return page.trimmed().isEmpty() ? BenchHttpDeviceKind::unknown : BenchHttpDeviceKind::foreign;
}

BenchHttpRootReadResult BenchHttpRootProbe::parseBody(const QString &page, BenchHttpDeviceKind kind)
{
    if (kind == BenchHttpDeviceKind::ip687) {
        if (const auto lan = Ip687LansetParser::parse(page))
            return {.kind = kind, .ip = lan->ip, .mask = lan->mask, .mac = lan->mac};
    } else if (kind == BenchHttpDeviceKind::ip681Decoder) {
        if (const auto root = Ip681RootParser::parse(page))
            return {.kind = kind, .ip = root->ip, .mask = root->netmask, .mac = root->mac};
    }
    return {.kind = kind, .ip = std::nullopt, .mask = std::nullopt, .mac = std::nullopt};
}

bool BenchHttpRootProbe::kindMatchesJob(BenchHttpDeviceKind kind, EndpointProductLine line)
{
    switch (line) {
    case EndpointProductLine::kv687:
        return kind == BenchHttpDeviceKind::ip687;
    case EndpointProductLine::kv681:
        return kind == BenchHttpDeviceKind::ip681Encoder || kind == BenchHttpDeviceKind::ip681Decoder;
    default:
        return false;
    }
}

std::optional<Ip687DeviceIdentity> BenchHttpRootProbe::identityFromRead(EndpointProductLine line,
                                                                        const BenchHttpRootReadResult &read,
                                                                        const QString &ip, IpPoolSweepZone zone)
{
    if (kindMatchesJob(read.kind, line)) {
        if (!read.complete())
            return std::nullopt;
        std::optional<DeviceRole> role;
        if (read.kind == BenchHttpDeviceKind::ip681Encoder)
            role = DeviceRole::encoder;
        else if (read.kind == BenchHttpDeviceKind::ip681Decoder)
            role = DeviceRole::decoder;
        return Ip687DeviceIdentity::fromNetworkReading(*read.ip, *read.mac, line, role, *read.mask, zone);
    }
    if (read.kind != BenchHttpDeviceKind::foreign && read.kind != BenchHttpDeviceKind::unknown)
        return Ip687DeviceIdentity::unrecognizedHttp(line, ip, zone);
    return std::nullopt;
}

} // namespace kelzo::provisioning
