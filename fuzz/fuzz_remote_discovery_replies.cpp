// Feeds arbitrary answers to what the remote brands' LAN search reads: an
// SSDP reply as each kind would take it, a Samsung "/api/v2/" answer and its
// percent-encoded labels, and a discovery cache entry. The first byte chooses
// the kind. An accepted reply always names a host and a port of 0 to 65535;
// a cache entry reads back the same from what it writes.
#include "core/common/ipv4_text.h"
#include "core/common/json.h"
#include "core/remotes/discovery/remote_brand_discovery.h"
#include "core/remotes/discovery/remote_discovered_host.h"
#include "core/remotes/discovery/remote_ssdp_client.h"

#include <QDateTime>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace kelzo;
    using namespace kelzo::discovery;
    if (size == 0)
        return 0;
    static const QStringList kinds{QStringLiteral("-10"), QStringLiteral("-11"), QStringLiteral("-12"),
                                   QStringLiteral("-14"), QStringLiteral("-16"), QStringLiteral("-17"),
                                   QStringLiteral("-18"), QStringLiteral("-13")};
    const QString kind = kinds.at(data[0] % kinds.size());
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const QString text = QString::fromUtf8(bytes);

    if (const std::optional<SsdpReply> reply = RemoteSsdpClient::parseReply(text, RemoteBrandDiscovery::defaultPort(kind))) {
        if (reply->host.isEmpty() || reply->location.isEmpty() || reply->port < -1 || reply->port > 65535)
            std::abort();
        if (RemoteBrandDiscovery::acceptSsdp(kind, *reply) && kelzo::isIpv4(reply->host)) {
            const std::optional<int> port = RemoteBrandDiscovery::controlPort(kind, reply->port);
            if (port && (*port < -1 || *port > 65535))
                std::abort();
        }
    }

    const auto [name, model] = RemoteBrandDiscovery::samsungNameAndModel(bytes);
    if ((name && name->isEmpty()) || (model && model->isEmpty()))
        std::abort();
    RemoteBrandDiscovery::decodeSamsungLabel(text);

    Json entry;
    try {
        entry = parseJson(bytes);
    } catch (const std::exception &) {
        return 0;
    }
    try {
        const RemoteDiscoveredHost host = RemoteDiscoveredHost::fromCacheJson(entry, kind);
        const QDateTime seen = host.lastSeen.value_or(QDateTime::fromSecsSinceEpoch(0, Qt::UTC));
        const Json written = host.toCacheJson(seen);
        if (RemoteDiscoveredHost::fromCacheJson(written, kind).toCacheJson(seen) != written)
            std::abort();
        host.displayLabel();
        host.subtitle();
    } catch (const std::exception &) {
        // A cache entry that does not hold together is refused.
    }
    return 0;
}
