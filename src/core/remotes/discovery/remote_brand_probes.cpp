// The probe of one host per kind, and the unicast IP694 scan it uses.
#include "core/devices/ip694/ip694_allocate.h"
#include "core/devices/ip694/ip694_scan_parser.h"
#include "core/devices/ip694/ip694_udp_client.h"
#include "core/devices/ip694/zuze_codec.h"
#include "core/remotes/discovery/brand_probes.h"
#include "core/remotes/discovery/discovery_state.h"
#include "core/remotes/remote_brand.h"
#include "core/remotes/roku/roku_ecp_client.h"
#include "core/remotes/tcl/tcl_lan_discovery.h"
#include "core/services/http/http_client.h"
#include "core/common/signal_latch.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>
#include <QNetworkDatagram>
#include <QTcpSocket>
#include <QUdpSocket>
#include <QUrl>
#include <chrono>
#include <memory>

namespace kelzo::discovery::detail {

namespace {

using namespace std::chrono_literals;

constexpr int kUnicastScanWait_ms = 450;

// True when a TCP connection opens within the time-out; closed at once.
QCoro::Task<bool> tcpOpens(QString host, int port, std::chrono::milliseconds timeout)
{
    auto socket = std::make_unique<QTcpSocket>();
    SignalLatch settled;
    QObject::connect(socket.get(), &QTcpSocket::connected, &settled, [&settled] { settled.release(); });
    QObject::connect(socket.get(), &QTcpSocket::errorOccurred, &settled, [&settled] { settled.release(); });
    socket->connectToHost(host, quint16(port));
    if (!settled.isReleased())
        co_await qCoro(&settled, &SignalLatch::released, timeout);
    const bool open = socket->state() == QAbstractSocket::ConnectedState;
    socket->abort();
    co_return open;
}

// The Android TV remote port, then ADB, a second each.
QCoro::Task<bool> androidPortOpens(QString host)
{
    QCoro::Task<bool> remote = tcpOpens(host, 6466, 1s);
    if (co_await std::move(remote))
        co_return true;
    QCoro::Task<bool> adb = tcpOpens(host, 5555, 1s);
    const bool open = co_await std::move(adb);
    co_return open;
}

QCoro::Task<std::optional<HttpResponse>> httpGet(State state, QUrl url)
{
    try {
        QCoro::Task<HttpResponse> sending = HttpClient::send(state->http, "GET", url, QByteArray(), HttpOptions());
        HttpResponse response = co_await std::move(sending);
        co_return response;
    } catch (const std::exception &) {
        co_return std::nullopt;
    }
}

bool succeeded(const std::optional<HttpResponse> &response)
{
    return response && response->statusCode >= 200 && response->statusCode < 300;
}

QUrl hostUrl(const QString &ip, int port, const QString &path)
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(ip);
    url.setPort(port);
    url.setPath(path);
    return url;
}

template <typename T>
std::optional<T> either(const std::optional<T> &preferred, const std::optional<T> &fallback)
{
    return preferred ? preferred : fallback;
}

RemoteDiscoverySources plus(const RemoteDiscoveredHost &host, RemoteDiscoverySources more)
{
    return host.sources | more;
}

QCoro::Task<RemoteDiscoveredHost> enrichRoku(State state, RemoteDiscoveredHost host)
{
    const int port = host.port.value_or(8060);
    QCoro::Task<std::optional<HttpResponse>> asking = httpGet(state, hostUrl(host.ip, port, QStringLiteral("/query/device-info")));
    const std::optional<HttpResponse> response = co_await std::move(asking);
    if (!succeeded(response))
        co_return host.copyWith(false);
    const roku::RokuDeviceInfo info = roku::RokuEcpClient::parseDeviceInfoXml(response->text());
    RemoteDiscoveredHost::Changes changes;
    changes.name = either(info.name, host.name);
    changes.model = either(info.model, host.model);
    changes.serial = either(info.serial, host.serial);
    changes.sources = plus(host, RemoteDiscoverySource::probed);
    co_return host.copyWith(true, changes);
}

QCoro::Task<RemoteDiscoveredHost> enrichSamsung(State state, RemoteDiscoveredHost host)
{
    QCoro::Task<std::optional<HttpResponse>> asking = httpGet(state, hostUrl(host.ip, 8001, QStringLiteral("/api/v2/")));
    const std::optional<HttpResponse> response = co_await std::move(asking);
    if (!succeeded(response))
        co_return host.copyWith(false);
    const auto [name, model] = RemoteBrandDiscovery::samsungNameAndModel(response->body);
    RemoteDiscoveredHost::Changes changes;
    changes.port = 8001;
    changes.name = either(name, host.name);
    changes.model = either(model, host.model);
    changes.sources = plus(host, RemoteDiscoverySource::probed);
    co_return host.copyWith(true, changes);
}

QCoro::Task<RemoteDiscoveredHost> enrichLg(RemoteDiscoveredHost host)
{
    const int port = host.port.value_or(3001);
    QCoro::Task<bool> connecting = tcpOpens(host.ip, port, 2s);
    if (!co_await std::move(connecting))
        co_return host.copyWith(false);
    RemoteDiscoveredHost::Changes changes;
    changes.port = port;
    changes.sources = plus(host, RemoteDiscoverySource::probed);
    co_return host.copyWith(true, changes);
}

QCoro::Task<RemoteDiscoveredHost> enrichTcl(RemoteDiscoveredHost host)
{
    QCoro::Task<bool> control = tcl::TclLanDiscovery::probeControlPort(host.ip, quint16(host.port.value_or(6553)));
    bool open = co_await std::move(control);
    if (!open) {
        QCoro::Task<bool> android = androidPortOpens(host.ip);
        open = co_await std::move(android);
    }
    RemoteDiscoveredHost::Changes changes;
    changes.port = 6553;
    changes.sources = plus(host, RemoteDiscoverySource::probed);
    co_return host.copyWith(open, changes);
}

QCoro::Task<RemoteDiscoveredHost> enrichGoogleTv(RemoteDiscoveredHost host)
{
    QCoro::Task<bool> android = androidPortOpens(host.ip);
    const bool open = co_await std::move(android);
    RemoteDiscoveredHost::Changes changes;
    changes.port = 6466;
    changes.sources = plus(host, RemoteDiscoverySource::probed);
    co_return host.copyWith(open, changes);
}

QCoro::Task<RemoteDiscoveredHost> enrichAppleTv(RemoteDiscoveredHost host)
{
    const int port = host.port.value_or(49152);
    QCoro::Task<bool> connecting = tcpOpens(host.ip, port, 1s);
    const bool open = co_await std::move(connecting);
    RemoteDiscoveredHost::Changes changes;
    changes.port = port;
    changes.sources = plus(host, RemoteDiscoverySource::probed);
    co_return host.copyWith(open, changes);
}

QCoro::Task<RemoteDiscoveredHost> enrichIp694(RemoteDiscoveredHost host)
{
    QCoro::Task<QList<ip694::Ip694ScanCandidate>> scanning = unicastIp694Scan(host.ip);
    const QList<ip694::Ip694ScanCandidate> candidates = co_await std::move(scanning);
    for (const ip694::Ip694ScanCandidate &candidate : candidates) {
        if (!candidate.isDecoderChannel())
            continue;
        RemoteDiscoveredHost::Changes changes;
        changes.name = either(candidate.name, host.name);
        changes.model = either(candidate.model, host.model).value_or(QStringLiteral("KV-IP694TR"));
        changes.serial = candidate.channelId;
        changes.port = int(ip694::ports::command);
        changes.sources = plus(host, RemoteDiscoverySource::probed | RemoteDiscoverySource::zuze);
        co_return host.copyWith(true, changes);
    }
    RemoteDiscoveredHost::Changes changes;
    changes.sources = plus(host, RemoteDiscoverySource::probed);
    co_return host.copyWith(false, changes);
}

} // namespace

QCoro::Task<RemoteDiscoveredHost> enrich(State state, QString kind, RemoteDiscoveredHost host)
{
    const RemoteKindDescriptor *descriptor = remoteKindOf(kind);
    if (!descriptor || !descriptor->discovery.probe)
        co_return host.copyWith(false);
    QCoro::Task<RemoteDiscoveredHost> probing = descriptor->discovery.probe(state, host);
    std::optional<RemoteDiscoveredHost> probed;
    try {
        probed = co_await std::move(probing);
    } catch (const std::exception &) {
        probed = host.copyWith(false);
    }
    co_return *probed;
}

QCoro::Task<QList<ip694::Ip694ScanCandidate>> unicastIp694Scan(QString address)
{
    if (!RemoteBrandDiscovery::isIpv4(address))
        co_return QList<ip694::Ip694ScanCandidate>();
    QList<ip694::Ip694ScanCandidate> found;
    try {
        auto socket = std::make_unique<QUdpSocket>();
        if (!socket->bind(QHostAddress::AnyIPv4, 0))
            co_return QList<ip694::Ip694ScanCandidate>();
        QUdpSocket *raw = socket.get();
        QObject::connect(raw, &QUdpSocket::readyRead, raw, [raw, &found] {
            while (raw->hasPendingDatagrams()) {
                const QNetworkDatagram datagram = raw->receiveDatagram();
                if (const auto frame = ip694::ZuzeCodec::tryDecode(datagram.data()))
                    found += ip694::Ip694ScanParser::parsePayload(*frame, datagram.senderAddress().toString());
            }
        });
        const QByteArray request = ip694::ZuzeCodec::encode(ip694::Ip694Allocate::buildScanCommand());
        const QHostAddress to(address);
        for (const quint16 port : {ip694::ports::command, ip694::ports::scanAlt, ip694::ports::scanLegacy})
            raw->writeDatagram(request, to, port); // a failed send is skipped
        const std::chrono::milliseconds wait(kUnicastScanWait_ms);
        co_await QCoro::sleepFor(wait);
        QObject::disconnect(raw, nullptr, nullptr, nullptr);
        raw->close();
    } catch (const std::exception &) {
        co_return QList<ip694::Ip694ScanCandidate>();
    }
    co_return ip694::Ip694ScanParser::merge(found);
}

} // namespace kelzo::discovery::detail

namespace kelzo::discovery {

QCoro::Task<RemoteDiscoveredHost> probeRoku(ProbeState state, RemoteDiscoveredHost host)
{
    return detail::enrichRoku(std::move(state), std::move(host));
}

QCoro::Task<RemoteDiscoveredHost> probeSamsung(ProbeState state, RemoteDiscoveredHost host)
{
    return detail::enrichSamsung(std::move(state), std::move(host));
}

QCoro::Task<RemoteDiscoveredHost> probeLg(ProbeState, RemoteDiscoveredHost host)
{
    return detail::enrichLg(std::move(host));
}

QCoro::Task<RemoteDiscoveredHost> probeTcl(ProbeState, RemoteDiscoveredHost host)
{
    return detail::enrichTcl(std::move(host));
}

QCoro::Task<RemoteDiscoveredHost> probeGoogleTv(ProbeState, RemoteDiscoveredHost host)
{
    return detail::enrichGoogleTv(std::move(host));
}

QCoro::Task<RemoteDiscoveredHost> probeAppleTv(ProbeState, RemoteDiscoveredHost host)
{
    return detail::enrichAppleTv(std::move(host));
}

QCoro::Task<RemoteDiscoveredHost> probeIp694(ProbeState, RemoteDiscoveredHost host)
{
    return detail::enrichIp694(std::move(host));
}

} // namespace kelzo::discovery
