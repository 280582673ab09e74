#include "core/remotes/discovery/remote_brand_discovery.h"

#include "core/common/ipv4_text.h"
#include "core/data/app_data.h"
#include "core/data/device_data.h"
#include "core/devices/ip694/discovery_bind_preference.h"
#include "core/devices/ip694/local_ipv4.h"
#include "core/devices/kv751/family.h"
#include "core/devices/kv751/scene_persistence.h"
#include "core/remotes/discovery/discovery_state.h"
#include "core/remotes/discovery/remote_discovery_cache.h"
#include "core/remotes/remote_brand.h"
#include "core/services/http/http_client.h"

#include <QHostAddress>
#include <QNetworkInterface>
#include <QStringDecoder>
#include <algorithm>
#include <cctype>

namespace kelzo::discovery {

namespace {

const QString kAllTarget = QStringLiteral("ssdp:all");

const RemoteDiscoveryRules &rulesOf(const QString &kind)
{
    static const RemoteDiscoveryRules none;
    const RemoteKindDescriptor *descriptor = remoteKindOf(kind);
    return descriptor ? descriptor->discovery : none;
}

HttpClient::Defaults probeDefaults()
{
    HttpClient::Defaults defaults;
    defaults.connectTimeout_ms = 2000;
    defaults.sendTimeout_ms = 2000;
    defaults.receiveTimeout_ms = 2000;
    return defaults;
}

QString trimmedAddress(const DeviceItem &item)
{
    return item.ipaddr.isSet() ? item.ipaddr.get().trimmed() : QString();
}

bool isOfKind(const DeviceItem &item, const QString &kind)
{
    return item.kvId.isSet() && item.kvId.get() == kind;
}

QString tagOrSaved(const DeviceItem &item)
{
    const QString tag = item.tag.isSet() ? item.tag.get() : QString();
    return tag.isEmpty() ? QStringLiteral("saved") : tag;
}

int reachabilityRank(const std::optional<bool> &reachable)
{
    if (!reachable)
        return 1;
    return *reachable ? 0 : 2;
}

// The card the user chose for LAN discovery when this computer still has it,
// else the preferred physical card; invalid when none is known.
QCoro::Task<QNetworkInterface> sendInterface(State state)
{
    const ip694::DiscoveryBindPreference preference(state->settings, state->network);
    const ip694::LocalIpv4 cards(state->network);
    QCoro::Task<std::optional<QString>> loading = preference.load();
    std::optional<QString> local = co_await std::move(loading);
    if (!local)
        local = ip694::LocalIpv4::pickPreferredLocalIpv4(cards.listLocalIpv4Nics());
    if (!local)
        co_return QNetworkInterface();
    const QString name = cards.interfaceNameOf(*local);
    co_return name.isEmpty() ? QNetworkInterface() : QNetworkInterface::interfaceFromName(name);
}

// Probes one host that answered the search and merges it when it is known,
// answers its probe or is in the device list.
QCoro::Task<bool> probeSsdpCandidate(State state, QString kind, std::shared_ptr<DiscoveredHostIndex> index,
                                     QStringList knownIps, RemoteBrandDiscovery::FoundCallback onFound,
                                     RemoteDiscoveredHost candidate)
{
    QCoro::Task<RemoteDiscoveredHost> probing = detail::enrich(state, kind, std::move(candidate));
    const RemoteDiscoveredHost probed = co_await std::move(probing);
    const bool keep = knownIps.contains(probed.ip) || probed.reachable.value_or(false) || probed.addedTag.has_value();
    if (keep)
        detail::tell(onFound, index->mergeByAddress(kind, probed));
    co_return keep;
}

QCoro::Task<QList<RemoteDiscoveredHost>> sweepSsdp(State state, QString kind, QList<RemoteDiscoveredHost> known,
                                                   RemoteBrandDiscovery::FoundCallback onFound)
{
    auto index = std::make_shared<DiscoveredHostIndex>();
    for (const RemoteDiscoveredHost &host : std::as_const(known))
        index->put(host.ip, host);

    QCoro::Task<QNetworkInterface> choosing = sendInterface(state);
    const QNetworkInterface card = co_await std::move(choosing);
    RemoteSsdpClient::Accept accept = [kind](const SsdpReply &reply) {
        return isIpv4(reply.host) && RemoteBrandDiscovery::acceptSsdp(kind, reply);
    };
    QCoro::Task<QList<SsdpReply>> searching = state->ssdp.search(std::move(accept), RemoteBrandDiscovery::defaultPort(kind),
                                                                 RemoteBrandDiscovery::searchTargets(kind), card);
    const QList<SsdpReply> replies = co_await std::move(searching);

    const QStringList knownIps = index->ips();
    QList<RemoteDiscoveredHost> candidates;
    for (const SsdpReply &reply : replies) {
        RemoteDiscoveredHost candidate;
        candidate.kvId = kind;
        candidate.ip = reply.host;
        candidate.port = RemoteBrandDiscovery::controlPort(kind, reply.port);
        candidate.addedTag = detail::addedTagFor(*state, kind, reply.host, *index);
        candidate.sources = RemoteDiscoverySource::ssdp;
        candidates << candidate;
    }
    std::function<QCoro::Task<bool>(RemoteDiscoveredHost)> probe = [state, kind, index, knownIps,
                                                                     onFound](RemoteDiscoveredHost candidate) {
        return probeSsdpCandidate(state, kind, index, knownIps, onFound, std::move(candidate));
    };
    QCoro::Task<QList<bool>> probing = detail::mapConcurrent(std::move(candidates), std::move(probe));
    co_await std::move(probing);

    const QList<RemoteDiscoveredHost> result = RemoteBrandDiscovery::sorted(index->hosts());
    QList<RemoteDiscoveredHost> answered;
    QStringList dropIps;
    for (const RemoteDiscoveredHost &host : result) {
        if (host.reachable == true)
            answered << host;
        else if (host.reachable == false && host.sources.testFlag(RemoteDiscoverySource::probed))
            dropIps << host.ip;
    }
    QCoro::Task<void> remembering = RemoteDiscoveryCache::remember(state->settings, kind, answered, dropIps);
    co_await std::move(remembering);
    co_return result;
}

} // namespace

namespace detail {

void tell(const RemoteBrandDiscovery::FoundCallback &onFound, const RemoteDiscoveredHost &host)
{
    if (!onFound)
        return;
    try {
        onFound(host);
    } catch (...) {
        // The caller's display is its own business; the sweep goes on.
    }
}

std::optional<QString> addedTagFor(const DiscoveryState &state, const QString &kind, const QString &ip,
                                   const DiscoveredHostIndex &index)
{
    for (const DeviceItem &item : std::as_const(state.devices.allDevices))
        if (isOfKind(item, kind) && trimmedAddress(item) == ip)
            return tagOrSaved(item);
    if (const RemoteDiscoveredHost *host = index.find(ip))
        return host->addedTag;
    return std::nullopt;
}

} // namespace detail

RemoteBrandDiscovery::RemoteBrandDiscovery(DeviceData &devices, AppData &settings, const NetworkInfo *network,
                                           DnsSdBrowser *dnsSd)
    : m_state(std::make_shared<DiscoveryState>(devices, settings, network, dnsSd))
{
    m_state->http = std::make_shared<HttpClient>(probeDefaults());
}

RemoteBrandDiscovery::~RemoteBrandDiscovery() = default;

void RemoteBrandDiscovery::setTclDiscover(TclDiscover discover)
{
    m_state->tclDiscover = std::move(discover);
}

void RemoteBrandDiscovery::setIp694BroadcastScan(Ip694BroadcastScan scan)
{
    m_state->ip694Scan = std::move(scan);
}

void RemoteBrandDiscovery::setAppleTvBrowse(AppleTvBrowse browse)
{
    m_state->appleTvBrowse = std::move(browse);
}

RemoteSsdpClient &RemoteBrandDiscovery::ssdp()
{
    return m_state->ssdp;
}

bool RemoteBrandDiscovery::supportsFind(const QString &kind)
{
    return rulesOf(kind).find;
}

bool RemoteBrandDiscovery::supportsWakeOnLan(const QString &kind)
{
    return rulesOf(kind).wakeOnLan;
}

QString RemoteBrandDiscovery::brandLabel(const QString &kind)
{
    const QString label = rulesOf(kind).label;
    return label.isEmpty() ? QStringLiteral("devices") : label;
}

int RemoteBrandDiscovery::defaultPort(const QString &kind)
{
    return rulesOf(kind).defaultPort;
}

std::optional<int> RemoteBrandDiscovery::controlPort(const QString &kind, int replyPort)
{
    switch (rulesOf(kind).controlPort) {
    case RemoteControlPort::replyOrDefault:
        return replyPort == 0 ? defaultPort(kind) : replyPort;
    case RemoteControlPort::kindDefault:
        return defaultPort(kind);
    case RemoteControlPort::reply:
        break;
    }
    return replyPort;
}

QStringList RemoteBrandDiscovery::searchTargets(const QString &kind)
{
    const QStringList targets = rulesOf(kind).searchTargets;
    return targets.isEmpty() ? QStringList{kAllTarget} : targets;
}

bool RemoteBrandDiscovery::acceptSsdp(const QString &kind, const SsdpReply &reply)
{
    const QStringList words = rulesOf(kind).ssdpWords;
    if (words.isEmpty())
        return true;
    const QString text = QStringList{reply.server.value_or(QString()), reply.usn.value_or(QString()),
                                     reply.st.value_or(QString()), reply.location}
                             .join(QLatin1Char(' '))
                             .toLower();
    return std::any_of(words.cbegin(), words.cend(), [&text](const QString &word) { return text.contains(word); });
}

QList<RemoteDiscoveredHost> RemoteBrandDiscovery::sorted(QList<RemoteDiscoveredHost> hosts)
{
    std::stable_sort(hosts.begin(), hosts.end(), [](const RemoteDiscoveredHost &a, const RemoteDiscoveredHost &b) {
        const int ra = reachabilityRank(a.reachable);
        const int rb = reachabilityRank(b.reachable);
        if (ra != rb)
            return ra < rb;
        if (a.isAlreadyAdded() != b.isAlreadyAdded())
            return !a.isAlreadyAdded();
        return a.displayLabel().toLower() < b.displayLabel().toLower();
    });
    return hosts;
}

std::optional<QString> RemoteBrandDiscovery::decodeSamsungLabel(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const QString trimmed = text->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const QByteArray raw = QString(trimmed).replace(QLatin1Char('+'), QLatin1Char(' ')).toUtf8();
    QByteArray bytes;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw[i] != '%') {
            bytes.append(raw[i]);
            continue;
        }
        const QByteArray hex = raw.mid(i + 1, 2);
        bool ok = hex.size() == 2;
        const int value = ok ? hex.toInt(&ok, 16) : 0;
        if (!ok || !std::isxdigit(uchar(hex[0])) || !std::isxdigit(uchar(hex[1])))
            return trimmed;
        bytes.append(char(value));
        i += 2;
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = utf8(bytes);
    if (utf8.hasError())
        return trimmed;
    return decoded.trimmed();
}

std::pair<std::optional<QString>, std::optional<QString>> RemoteBrandDiscovery::samsungNameAndModel(
    const QByteArray &body)
{
    Json document;
    try {
        document = parseJson(body);
    } catch (const std::exception &) {
        return {};
    }
    if (!document.is_object())
        return {};
    const auto device = document.find("device");
    if (device == document.end() || !device->is_object())
        return {};
    const auto textOf = [&](const char *first, const char *second) -> std::optional<QString> {
        auto it = device->find(first);
        if (it == device->end())
            it = device->find(second);
        if (it == device->end() || it->is_null())
            return std::nullopt;
        return decodeSamsungLabel(it->is_string() ? QString::fromStdString(it->get<std::string>()) : toJsonText(*it));
    };
    return {textOf("name", "deviceName"), textOf("modelName", "type")};
}

QCoro::Task<QList<RemoteDiscoveredHost>> RemoteBrandDiscovery::seed(QString kind)
{
    const State state = m_state;
    QCoro::Task<QList<RemoteDiscoveredHost>> loading = RemoteDiscoveryCache::load(state->settings, kind);
    const QList<RemoteDiscoveredHost> cached = co_await std::move(loading);
    DiscoveredHostIndex index;
    for (const RemoteDiscoveredHost &host : cached)
        index.put(RemoteDiscoveryCache::mergeKey(kind, host), host);

    for (const DeviceItem &item : std::as_const(state->devices.allDevices)) {
        const QString ip = trimmedAddress(item);
        if (!isOfKind(item, kind) || !isIpv4(ip))
            continue;
        const QString channel =
            kind == QLatin1String(kv751::kKv751) ? kv751::Ip694ScenePersistence::decoderChannelOf(item) : QString();
        RemoteDiscoveredHost host;
        host.kvId = kind;
        host.ip = ip;
        if (!channel.isEmpty())
            host.serial = channel;
        const QString key = RemoteDiscoveryCache::mergeKey(kind, host);
        const RemoteDiscoveredHost *c = index.find(key);
        const RemoteKindDescriptor *descriptor = remoteKindOf(kind);
        std::optional<int> port = descriptor && descriptor->storedPort ? descriptor->storedPort(item) : std::nullopt;
        if (!port && c)
            port = c->port;
        host.port = port ? port : std::optional<int>(defaultPort(kind));
        const QString tag = item.tag.isSet() ? item.tag.get() : QString();
        host.name = c && c->name ? c->name : (tag.isEmpty() ? std::nullopt : std::optional<QString>(tag));
        host.model = c ? c->model : std::nullopt;
        host.serial = !channel.isEmpty() ? std::optional<QString>(channel) : (c ? c->serial : std::nullopt);
        host.addedTag = tagOrSaved(item);
        host.sources = (c ? c->sources : RemoteDiscoverySources()) | RemoteDiscoverySource::saved;
        if (c)
            host.sources |= RemoteDiscoverySource::cached;
        index.put(key, host);
    }
    co_return sorted(index.hosts());
}

QCoro::Task<QList<RemoteDiscoveredHost>> RemoteBrandDiscovery::probeKnown(QString kind,
                                                                          QList<RemoteDiscoveredHost> hosts)
{
    if (hosts.isEmpty())
        co_return hosts;
    const State state = m_state;
    std::function<QCoro::Task<RemoteDiscoveredHost>(RemoteDiscoveredHost)> probe = [state, kind](RemoteDiscoveredHost host) {
        return detail::enrich(state, kind, std::move(host));
    };
    QCoro::Task<QList<RemoteDiscoveredHost>> probing = detail::mapConcurrent(std::move(hosts), std::move(probe));
    const QList<RemoteDiscoveredHost> probed = co_await std::move(probing);
    QList<RemoteDiscoveredHost> answered;
    for (const RemoteDiscoveredHost &host : probed)
        if (host.reachable == true)
            answered << host;
    QCoro::Task<void> remembering = RemoteDiscoveryCache::remember(state->settings, kind, answered);
    co_await std::move(remembering);
    co_return sorted(probed);
}

QCoro::Task<QList<RemoteDiscoveredHost>> RemoteBrandDiscovery::sweep(QString kind, QList<RemoteDiscoveredHost> known,
                                                                     QStringList extraProbeIps, FoundCallback onFound)
{
    const State state = m_state;
    std::optional<QCoro::Task<QList<RemoteDiscoveredHost>>> sweeping;
    if (const RemoteSweep own = rulesOf(kind).sweep)
        sweeping = own(state, std::move(known), std::move(extraProbeIps), std::move(onFound));
    else
        sweeping = sweepSsdp(state, std::move(kind), std::move(known), std::move(onFound));
    QList<RemoteDiscoveredHost> result = co_await std::move(*sweeping);
    co_return result;
}

} // namespace kelzo::discovery
