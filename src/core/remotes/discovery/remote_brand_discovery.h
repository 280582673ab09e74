#pragma once

// Finds the devices of one remote kind on the LAN for the add and edit pages
// and the hub's IP694 find sheet: `seed` lists what the cache and the device
// list already know, without traffic; `probeKnown` probes those hosts on
// their brand's port; `sweep` searches the LAN (SSDP, or the kind's own
// discovery) and merges with the hosts it is given. Hosts that answer are
// remembered in the discovery cache. A page keeps one instance; a step that
// is still running when the instance goes finishes on its own.
#include "core/remotes/discovery/remote_discovered_host.h"
#include "core/remotes/discovery/remote_ssdp_client.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace kelzo {
class AppData;
class DeviceData;
class DnsSdBrowser;
class NetworkInfo;
} // namespace kelzo

namespace kelzo::tcl {
struct TclDiscoveredTv;
}

namespace kelzo::ip694 {
struct Ip694ScanCandidate;
}

namespace kelzo::discovery {

struct DiscoveryState;

// A Companion service of an Apple TV as the DNS-SD browser resolved it.
struct AppleTvSighting
{
    QString name;
    QString address;
    int port = 0;
};

class RemoteBrandDiscovery
{
public:
    using FoundCallback = std::function<void(const RemoteDiscoveredHost &)>;
    // The kinds' own discoveries; the defaults are the real ones.
    using TclDiscover = std::function<QCoro::Task<QList<tcl::TclDiscoveredTv>>()>;
    using Ip694BroadcastScan = std::function<QCoro::Task<QList<ip694::Ip694ScanCandidate>>()>;
    using AppleTvBrowse = std::function<QCoro::Task<QList<AppleTvSighting>>(int duration_ms)>;

    // `network` and `dnsSd` may be null: no card is chosen, no Apple TV can be browsed.
    RemoteBrandDiscovery(DeviceData &devices, AppData &settings, const NetworkInfo *network,
                         DnsSdBrowser *dnsSd = nullptr);
    ~RemoteBrandDiscovery();
    RemoteBrandDiscovery(const RemoteBrandDiscovery &) = delete;
    RemoteBrandDiscovery &operator=(const RemoteBrandDiscovery &) = delete;

    void setTclDiscover(TclDiscover discover);
    void setIp694BroadcastScan(Ip694BroadcastScan scan);
    void setAppleTvBrowse(AppleTvBrowse browse);
    // The SSDP search's timing, for tests that need a shorter one.
    RemoteSsdpClient &ssdp();

    QCoro::Task<QList<RemoteDiscoveredHost>> seed(QString kind);
    QCoro::Task<QList<RemoteDiscoveredHost>> probeKnown(QString kind, QList<RemoteDiscoveredHost> hosts);
    // `onFound` sees each host the sweep adds or updates while it runs; the
    // returned list is the complete answer. `extraProbeIps` are probed
    // directly by the IP694 sweep. Throws when the search itself cannot run.
    QCoro::Task<QList<RemoteDiscoveredHost>> sweep(QString kind, QList<RemoteDiscoveredHost> known,
                                                   QStringList extraProbeIps = {}, FoundCallback onFound = {});

    static bool supportsFind(const QString &kind);
    static bool supportsWakeOnLan(const QString &kind);
    static QString brandLabel(const QString &kind);
    static std::optional<QString> decodeSamsungLabel(const std::optional<QString> &text);

    static int defaultPort(const QString &kind);
    static std::optional<int> controlPort(const QString &kind, int replyPort);
    static QStringList searchTargets(const QString &kind);
    static bool acceptSsdp(const QString &kind, const SsdpReply &reply);
    // Reachable first, then undetermined, then not; new hosts before those in
    // the device list; then by label, lower-cased.
    static QList<RemoteDiscoveredHost> sorted(QList<RemoteDiscoveredHost> hosts);
    // Name and model of a Samsung "/api/v2/" answer.
    static std::pair<std::optional<QString>, std::optional<QString>> samsungNameAndModel(const QByteArray &body);

private:
    std::shared_ptr<DiscoveryState> m_state;
};

} // namespace kelzo::discovery
