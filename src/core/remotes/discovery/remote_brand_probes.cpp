// What the brands' probes share, the probe of one host as its kind says, and
// the remembering of a sweep's result.
#include "core/remotes/discovery/brand_probes.h"
#include "core/remotes/discovery/discovery_state.h"
#include "core/remotes/discovery/remote_discovery_cache.h"
#include "core/remotes/remote_brand.h"
#include "core/services/http/http_client.h"
#include "core/common/signal_latch.h"

#include <QCoro/QCoroSignal>
#include <QTcpSocket>

namespace kelzo::discovery {

using namespace std::chrono_literals;

// True only when the connection is established within `timeout`; a refusal, an unresolvable name
// and silence all end as false. `host` is taken by value because the caller's string may be gone
// while the coroutine is suspended.
QCoro::Task<bool> tcpOpens(QString host, int port, std::chrono::milliseconds timeout)
{
    auto socket = std::make_unique<QTcpSocket>();
    SignalLatch settled;
    QObject::connect(socket.get(), &QTcpSocket::connected, &settled, [&settled] { settled.release(); });
    QObject::connect(socket.get(), &QTcpSocket::errorOccurred, &settled, [&settled] { settled.release(); });
    socket->connectToHost(host, quint16(port));
    // The attempt can already have ended inside connectToHost. Waiting then would miss the signal
    // and last the whole timeout.
    if (!settled.isReleased())
        co_await qCoro(&settled, &SignalLatch::released, timeout);
    const bool open = socket->state() == QAbstractSocket::ConnectedState;
    socket->abort();
    co_return open;
}

// The second port is tried only after the first failed, so a host that is silent on both takes
// about two seconds.
QCoro::Task<bool> androidPortOpens(QString host)
{
    QCoro::Task<bool> remote = tcpOpens(host, 6466, 1s);
    if (co_await std::move(remote))
        co_return true;
    QCoro::Task<bool> adb = tcpOpens(host, 5555, 1s);
    const bool open = co_await std::move(adb);
    co_return open;
}

// An exception becomes nullopt; a response is passed on whatever its status, so callers still have
// to check it with succeeded().
QCoro::Task<std::optional<HttpResponse>> httpGet(ProbeState state, QUrl url)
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

// `path` needs a leading slash, or the URL with its host is invalid. A "?" in it is
// percent-encoded as part of the path and starts no query.
QUrl hostUrl(const QString &ip, int port, const QString &path)
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(ip);
    url.setPort(port);
    url.setPath(path);
    return url;
}

} // namespace kelzo::discovery

namespace kelzo::discovery::detail {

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
        // The fallback adds no `probed` flag, so a probe that throws does not by itself let
        // rememberResult drop the host from the cache.
        probed = host.copyWith(false);
    }
    co_return *probed;
}

QCoro::Task<void> rememberResult(State state, QString kind, QList<RemoteDiscoveredHost> result, bool dropUnanswered)
{
    QList<RemoteDiscoveredHost> answered;
    QStringList dropIps;
    for (const RemoteDiscoveredHost &host : std::as_const(result)) {
        // An unset reachability equals neither true nor false, so an undetermined host is neither
        // stored nor dropped. With dropUnanswered, an unreachable host with sources cached and
        // probed is dropped, while one with cached alone stays.
        if (host.reachable == true)
            answered << host;
        else if (dropUnanswered && host.reachable == false && host.sources.testFlag(RemoteDiscoverySource::probed))
            dropIps << host.ip;
    }
    QCoro::Task<void> remembering = RemoteDiscoveryCache::remember(state->settings, kind, answered, dropIps);
    co_await std::move(remembering);
}

} // namespace kelzo::discovery::detail
