#pragma once

// What the brands' probes and sweeps share. A brand's descriptor names its
// probe (asks one host that answered a search whether it is a set of the
// brand; never throws, a failure is "not reachable") and, when its sets are
// not found with SSDP, its own sweep; both live in the brand's folder.
#include "core/remotes/discovery/remote_discovered_host.h"
#include "core/services/http/http_types.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>
#include <chrono>
#include <memory>
#include <optional>

namespace kelzo::discovery {

struct DiscoveryState;
using ProbeState = std::shared_ptr<DiscoveryState>;

// True when a TCP connection opens within the time-out; closed at once.
QCoro::Task<bool> tcpOpens(QString host, int port, std::chrono::milliseconds timeout);
// The Android TV remote port, then ADB, a second each.
QCoro::Task<bool> androidPortOpens(QString host);
// A GET with the discovery's client; nothing on any error.
QCoro::Task<std::optional<HttpResponse>> httpGet(ProbeState state, QUrl url);
bool succeeded(const std::optional<HttpResponse> &response);
QUrl hostUrl(const QString &ip, int port, const QString &path);

template <typename T>
std::optional<T> either(const std::optional<T> &preferred, const std::optional<T> &fallback)
{
    return preferred ? preferred : fallback;
}

inline RemoteDiscoverySources plus(const RemoteDiscoveredHost &host, RemoteDiscoverySources more)
{
    return host.sources | more;
}

} // namespace kelzo::discovery
