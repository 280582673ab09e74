/*
 * Finds decoder channels on the network and keeps them in one host index keyed by channel. A sweep
 * seeds the index with known hosts, adds the answers to a broadcast scan, then asks single
 * addresses directly, including those the broadcast brought in. Answers from both ways pass
 * through the same ingest step, which filters, normalizes, merges and reports them. The sorted
 * result is remembered before it is returned. A separate probe asks one known host and updates its
 * entry.
 */
#include "core/remotes/kv751/decoder_sweep.h"

#include "core/common/ipv4_text.h"
#include "core/data/device_data.h"
#include "core/devices/ip694/discovery_bind_preference.h"
#include "core/devices/ip694/ip694_allocate.h"
#include "core/devices/ip694/ip694_scan_candidate.h"
#include "core/devices/ip694/ip694_scan_parser.h"
#include "core/devices/ip694/ip694_udp_client.h"
#include "core/devices/ip694/zuze_codec.h"
#include "core/devices/kv751/family.h"
#include "core/devices/kv751/scene_persistence.h"
#include "core/remotes/discovery/discovery_state.h"
#include "core/remotes/discovery/remote_discovery_cache.h"

#include <QCoro/QCoroTimer>
#include <QNetworkDatagram>
#include <QUdpSocket>

namespace kelzo::kv751 {

using discovery::DiscoveredHostIndex;
using discovery::RemoteBrandDiscovery;
using discovery::RemoteDiscoveredHost;
using discovery::RemoteDiscoverySource;
using discovery::State;

namespace {

// Each single-address scan lasts this whole time, even after an answer, because several channels
// may reply.
constexpr int kUnicastScanWait_ms = 450;

// The kind id stamped on hosts and compared with records; its text is that of kKv751.
const QString kIp694 = QString::fromLatin1(kKv751);

// Asks one address for its IP694 channels; empty on every error.
QCoro::Task<QList<ip694::Ip694ScanCandidate>> unicastIp694Scan(QString address)
{
    if (!isIpv4(address))
        co_return QList<ip694::Ip694ScanCandidate>();
    // The receive handler below writes here by reference; the list lives in the coroutine frame
    // and so outlasts the wait.
    QList<ip694::Ip694ScanCandidate> found;
    try {
        auto socket = std::make_unique<QUdpSocket>();
        // Port 0 lets the system pick a free local port, so scans running side by side don't
        // compete for one.
        if (!socket->bind(QHostAddress::AnyIPv4, 0))
            co_return QList<ip694::Ip694ScanCandidate>();
        QUdpSocket *raw = socket.get();
        QObject::connect(raw, &QUdpSocket::readyRead, raw, [raw, &found] {
            while (raw->hasPendingDatagrams()) {
                const QNetworkDatagram datagram = raw->receiveDatagram();
                // Datagrams that don't decode are dropped. The sender's address goes to the parser
                // along with the payload.
                if (const auto frame = ip694::ZuzeCodec::tryDecode(datagram.data()))
                    found += ip694::Ip694ScanParser::parsePayload(*frame, datagram.senderAddress().toString());
            }
        });
        const QByteArray request = ip694::ZuzeCodec::encode(ip694::Ip694Allocate::buildScanCommand());
        const QHostAddress to(address);
        // The same request goes to three ports, so one device may answer more than once; the merge
        // at the end joins such answers.
        for (const quint16 port : {ip694::ports::command, ip694::ports::scanAlt, ip694::ports::scanLegacy})
            raw->writeDatagram(request, to, port); // a failed send is skipped
        const std::chrono::milliseconds wait(kUnicastScanWait_ms);
        co_await QCoro::sleepFor(wait);
        // The handler is cut off before closing, so nothing appends to the list while it is being
        // merged.
        QObject::disconnect(raw, nullptr, nullptr, nullptr);
        raw->close();
    } catch (const std::exception &) {
        co_return QList<ip694::Ip694ScanCandidate>();
    }
    co_return ip694::Ip694ScanParser::merge(found);
}

QCoro::Task<QList<ip694::Ip694ScanCandidate>> realIp694Scan(State state)
{
    const ip694::DiscoveryBindPreference preference(state->settings, state->network);
    QCoro::Task<ip694::Ip694UdpClient> making = preference.createIp694Client();
    const ip694::Ip694UdpClient client = co_await std::move(making);
    QCoro::Task<QList<ip694::Ip694ScanCandidate>> scanning = client.scan(std::chrono::seconds(3));
    QList<ip694::Ip694ScanCandidate> found = co_await std::move(scanning);
    co_return found;
}

// Finds the label of a channel that has already been added. Saved records are asked first, then
// the index entry for the channel. The channel must come in normalized, because it is compared
// with normalized record values and used as it is in the index key.
std::optional<QString> addedTagForChannel(const discovery::DiscoveryState &state, const QString &channel,
                                          const DiscoveredHostIndex &index)
{
    for (const DeviceItem &item : std::as_const(state.devices.allDevices)) {
        if (!item.kvId.isSet() || item.kvId.get() != kIp694)
            continue;
        const QString own = Ip694ScenePersistence::decoderChannelOf(item);
        if (own.isEmpty() || ip694::Ip694Allocate::normalizeChannelId(own) != channel)
            continue;
        const QString tag = item.tag.isSet() ? item.tag.get() : QString();
        // A record without a tag still counts as added, so it gets a placeholder and not an empty
        // optional.
        return tag.isEmpty() ? QStringLiteral("saved") : tag;
    }
    if (const RemoteDiscoveredHost *host = index.find(QStringLiteral("ch:") + channel))
        return host->addedTag;
    return std::nullopt;
}

// Turns one scan answer into a host entry. Answers that are not decoder channels, or whose channel
// id normalizes to nothing, are dropped, since the channel is what entries are merged by.
void ingestCandidate(const discovery::DiscoveryState &state, DiscoveredHostIndex &index,
                     const ip694::Ip694ScanCandidate &candidate, bool fromUnicast,
                     const RemoteBrandDiscovery::FoundCallback &onFound)
{
    if (!candidate.isDecoderChannel())
        return;
    const QString channel = ip694::Ip694Allocate::normalizeChannelId(candidate.channelId);
    if (channel.isEmpty())
        return;
    const QString address = candidate.address.value_or(QString()).trimmed();
    RemoteDiscoveredHost host;
    host.kvId = kIp694;
    // An answer without a usable IPv4 address is listed under the factory address.
    host.ip = isIpv4(address) ? address : ip694::kFactoryAddress;
    host.port = int(ip694::ports::command);
    host.name = candidate.name;
    host.model = candidate.model.value_or(QStringLiteral("KV-IP694TR"));
    host.serial = channel;
    host.addedTag = addedTagForChannel(state, channel, index);
    host.reachable = true;
    host.sources = RemoteDiscoverySource::zuze;
    if (fromUnicast)
        host.sources |= RemoteDiscoverySource::probed;
    // The callback is told of the merged entry, which may hold more than this answer, and only
    // when the merge returns one.
    if (const auto stored = index.mergeChannel(host))
        discovery::detail::tell(onFound, *stored);
}

QCoro::Task<bool> scanIp694Address(State state, std::shared_ptr<DiscoveredHostIndex> index,
                                   RemoteBrandDiscovery::FoundCallback onFound, QString address)
{
    QCoro::Task<QList<ip694::Ip694ScanCandidate>> scanning = unicastIp694Scan(std::move(address));
    const QList<ip694::Ip694ScanCandidate> candidates = co_await std::move(scanning);
    for (const ip694::Ip694ScanCandidate &candidate : candidates)
        ingestCandidate(*state, *index, candidate, true, onFound);
    // The value carries no result; what was found is already in the shared index.
    co_return true;
}

} // namespace

// Asks one host directly and returns an updated copy. The first decoder channel among the answers
// decides, and later ones are ignored.
QCoro::Task<RemoteDiscoveredHost> probeDecoderHost(discovery::ProbeState, RemoteDiscoveredHost host)
{
    QCoro::Task<QList<ip694::Ip694ScanCandidate>> scanning = unicastIp694Scan(host.ip);
    const QList<ip694::Ip694ScanCandidate> candidates = co_await std::move(scanning);
    for (const ip694::Ip694ScanCandidate &candidate : candidates) {
        if (!candidate.isDecoderChannel())
            continue;
        RemoteDiscoveredHost::Changes changes;
        // The fresh answer is offered first and the host's known value second; the model has a
        // fixed text as the last resort.
        changes.name = discovery::either(candidate.name, host.name);
        changes.model = discovery::either(candidate.model, host.model).value_or(QStringLiteral("KV-IP694TR"));
        changes.serial = candidate.channelId;
        changes.port = int(ip694::ports::command);
        changes.sources = discovery::plus(host, RemoteDiscoverySource::probed | RemoteDiscoverySource::zuze);
        co_return host.copyWith(true, changes);
    }
    // No decoder channel answered: the host is kept with its details and only noted as probed,
    // with false passed in place of true.
    RemoteDiscoveredHost::Changes changes;
    changes.sources = discovery::plus(host, RemoteDiscoverySource::probed);
    co_return host.copyWith(false, changes);
}

QCoro::Task<QList<RemoteDiscoveredHost>> sweepDecoders(State state, QList<RemoteDiscoveredHost> known,
                                                       QStringList extraProbeIps,
                                                       std::function<void(const RemoteDiscoveredHost &)> onFound)
{
    // Shared because the concurrent address scans below add to the same index.
    auto index = std::make_shared<DiscoveredHostIndex>();
    // Known hosts go in first, so fresh answers merge into their entries and a tag they carry can
    // be found by channel.
    for (const RemoteDiscoveredHost &host : std::as_const(known))
        index->put(discovery::RemoteDiscoveryCache::mergeKey(kIp694, host), host);

    std::optional<QCoro::Task<QList<ip694::Ip694ScanCandidate>>> scanning;
    // A scan function set in the state takes the place of the real network scan.
    if (state->ip694Scan)
        scanning = state->ip694Scan();
    else
        scanning = realIp694Scan(state);
    const QList<ip694::Ip694ScanCandidate> broadcast = co_await std::move(*scanning);
    // This has to finish before the address list is built, since that list takes in the addresses
    // found here.
    for (const ip694::Ip694ScanCandidate &candidate : broadcast)
        ingestCandidate(*state, *index, candidate, false, onFound);

    // The factory address is asked on every sweep, known hosts or not.
    QStringList addresses{ip694::kFactoryAddress};
    addresses += index->ips();
    for (const RemoteDiscoveredHost &host : std::as_const(known))
        addresses << host.ip;
    for (const QString &extra : std::as_const(extraProbeIps))
        addresses << extra.trimmed();
    QStringList toProbe;
    // Keeps the first of each address and drops what is not IPv4: factory, A, A and an empty text
    // leave factory and A. A repeated address would only cost another full wait.
    for (const QString &address : std::as_const(addresses))
        if (!toProbe.contains(address) && isIpv4(address))
            toProbe << address;

    // State, index and callback are captured by value, so each scan started from here gets its own
    // copies of the shared pointers.
    std::function<QCoro::Task<bool>(QString)> probe = [state, index, onFound](QString address) {
        return scanIp694Address(state, index, onFound, std::move(address));
    };
    QCoro::Task<QList<bool>> probing = discovery::detail::mapConcurrent(std::move(toProbe), std::move(probe));
    // The results are ignored; waiting matters because the index is complete only once all
    // addresses have been asked.
    co_await std::move(probing);

    const QList<RemoteDiscoveredHost> result = RemoteBrandDiscovery::sorted(index->hosts());
    QCoro::Task<void> remembering = discovery::detail::rememberResult(state, kIp694, result, false);
    co_await std::move(remembering);
    co_return result;
}

} // namespace kelzo::kv751
