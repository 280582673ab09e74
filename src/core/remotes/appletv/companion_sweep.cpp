/*
 * Finds Apple TVs by merging hosts already known with those announced on the network, then probing
 * the merged list. An index keyed by IP address carries the hosts through all the steps, so an
 * announced TV and its known entry can meet in it. Announced hosts are passed to the callback
 * straight away, while probe results appear only in the returned list, which is also remembered
 * before it is handed back.
 */
#include "core/remotes/appletv/companion_sweep.h"

#include "core/remotes/appletv/apple_tv_discovery.h"
#include "core/remotes/appletv/family.h"
#include "core/remotes/discovery/discovery_state.h"

namespace kelzo::appletv {

using discovery::AppleTvSighting;
using discovery::RemoteDiscoveredHost;
using discovery::RemoteDiscoverySource;
using discovery::State;

namespace {

using namespace std::chrono_literals;

const QString kAppleTv = QString(kKind);

// Browses the Companion service for the duration; the browser is disposed
// also when browsing fails, and the failure is then passed on.
QCoro::Task<QList<AppleTvSighting>> realAppleTvBrowse(DnsSdBrowser *browser, int duration_ms)
{
    auto discovery = std::make_unique<AppleTvDiscovery>(browser);
    QList<AppleTvDiscoveredDevice> devices;
    std::exception_ptr failure;
    try {
        QCoro::Task<QList<AppleTvDiscoveredDevice>> browsing = discovery->browse(duration_ms);
        devices = co_await std::move(browsing);
    } catch (...) {
        // A catch block cannot contain co_await, so the exception is kept here and thrown again
        // once the browser has been disposed.
        failure = std::current_exception();
    }
    QCoro::Task<> disposing = discovery->dispose();
    co_await std::move(disposing);
    if (failure)
        std::rethrow_exception(failure);
    QList<AppleTvSighting> sightings;
    for (const AppleTvDiscoveredDevice &device : std::as_const(devices))
        sightings << AppleTvSighting{device.name, device.address, device.port};
    co_return sightings;
}

} // namespace

// Tries one TCP connection, with a limit of one second. The host is returned whether or not the
// port opened, with the outcome passed to copyWith() and "probed" added to its sources. A host
// without a port is tried at 49152, and that number is then stored as its port.
QCoro::Task<RemoteDiscoveredHost> probeCompanionHost(discovery::ProbeState, RemoteDiscoveredHost host)
{
    const int port = host.port.value_or(49152);
    QCoro::Task<bool> connecting = discovery::tcpOpens(host.ip, port, 1s);
    const bool open = co_await std::move(connecting);
    RemoteDiscoveredHost::Changes changes;
    changes.port = port;
    changes.sources = discovery::plus(host, RemoteDiscoverySource::probed);
    co_return host.copyWith(open, changes);
}

QCoro::Task<QList<RemoteDiscoveredHost>> sweepCompanion(State state, QList<RemoteDiscoveredHost> known, QStringList,
                                                        std::function<void(const RemoteDiscoveredHost &)> onFound)
{
    // Filled with the known hosts first, so they are probed below even when the browse does not
    // see them.
    discovery::DiscoveredHostIndex index;
    for (const RemoteDiscoveredHost &host : std::as_const(known))
        index.put(host.ip, host);

    const int browse_ms = AppleTvDiscovery::kSweepBrowse_ms;
    std::optional<QCoro::Task<QList<AppleTvSighting>>> browsing;
    // A browse function set in the state takes the place of the real DNS-SD browse. If either one
    // throws, the sweep ends here, before any probing.
    if (state->appleTvBrowse)
        browsing = state->appleTvBrowse(browse_ms);
    else
        browsing = realAppleTvBrowse(state->dnsSd, browse_ms);
    const QList<AppleTvSighting> sightings = co_await std::move(*browsing);
    for (const AppleTvSighting &sighting : sightings) {
        RemoteDiscoveredHost host;
        host.kvId = kAppleTv;
        host.ip = sighting.address;
        host.port = sighting.port;
        host.name = sighting.name;
        host.addedTag = discovery::detail::addedTagFor(*state, kAppleTv, sighting.address, index);
        // The announcement alone counts as reachable at this stage; no connection has been tried
        // yet.
        host.reachable = true;
        host.sources = RemoteDiscoverySource::mdns;
        // The callback gets the merged entry, not the bare sighting, and gets it before the probes
        // start.
        discovery::detail::tell(onFound, index.mergeByAddress(kAppleTv, host));
    }

    // The state is captured by value, so the function keeps its own copy for each host it is
    // called with.
    std::function<QCoro::Task<RemoteDiscoveredHost>(RemoteDiscoveredHost)> probe = [state](RemoteDiscoveredHost host) {
        return discovery::detail::enrich(state, kAppleTv, std::move(host));
    };
    QCoro::Task<QList<RemoteDiscoveredHost>> probing = discovery::detail::mapConcurrent(index.hosts(), std::move(probe));
    const QList<RemoteDiscoveredHost> probed = co_await std::move(probing);
    // Each probed host is written back under its IP, so the sorted list below is built from the
    // probed entries.
    for (const RemoteDiscoveredHost &host : probed)
        index.put(host.ip, host);

    const QList<RemoteDiscoveredHost> result = discovery::RemoteBrandDiscovery::sorted(index.hosts());
    QCoro::Task<void> remembering = discovery::detail::rememberResult(state, kAppleTv, result, false);
    // Awaited before returning, so a caller that has the list knows the remembering step has
    // finished; an exception from it would reach the caller in place of the list.
    co_await std::move(remembering);
    co_return result;
}

} // namespace kelzo::appletv
