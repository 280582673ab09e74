#include "core/remotes/tcl/lan_sweep.h"

#include "core/remotes/discovery/discovery_state.h"
#include "core/remotes/tcl/family.h"
#include "core/remotes/tcl/tcl_lan_discovery.h"

#include <QSet>

namespace kelzo::tcl {

using discovery::RemoteDiscoveredHost;
using discovery::RemoteDiscoverySource;
using discovery::State;

namespace {

const QString kTcl = QString(kTclKind);

QCoro::Task<QList<TclDiscoveredTv>> realTclDiscover()
{
    TclLanDiscovery discovery;
    QCoro::Task<QList<TclDiscoveredTv>> discovering = discovery.discover();
    QList<TclDiscoveredTv> tvs = co_await std::move(discovering);
    co_return tvs;
}

// Every probed TCL host is merged, answering or not.
QCoro::Task<bool> probeAndMerge(State state, std::shared_ptr<discovery::DiscoveredHostIndex> index,
                                discovery::RemoteBrandDiscovery::FoundCallback onFound, RemoteDiscoveredHost host)
{
    QCoro::Task<RemoteDiscoveredHost> probing = discovery::detail::enrich(state, kTcl, std::move(host));
    const RemoteDiscoveredHost probed = co_await std::move(probing);
    discovery::detail::tell(onFound, index->mergeByAddress(kTcl, probed));
    co_return true;
}

} // namespace

QCoro::Task<RemoteDiscoveredHost> probeTclHost(discovery::ProbeState, RemoteDiscoveredHost host)
{
    QCoro::Task<bool> control = TclLanDiscovery::probeControlPort(host.ip, quint16(host.port.value_or(6553)));
    bool open = co_await std::move(control);
    if (!open) {
        QCoro::Task<bool> android = discovery::androidPortOpens(host.ip);
        open = co_await std::move(android);
    }
    RemoteDiscoveredHost::Changes changes;
    changes.port = 6553;
    changes.sources = discovery::plus(host, RemoteDiscoverySource::probed);
    co_return host.copyWith(open, changes);
}

QCoro::Task<RemoteDiscoveredHost> probeGoogleTvHost(discovery::ProbeState, RemoteDiscoveredHost host)
{
    QCoro::Task<bool> android = discovery::androidPortOpens(host.ip);
    const bool open = co_await std::move(android);
    RemoteDiscoveredHost::Changes changes;
    changes.port = 6466;
    changes.sources = discovery::plus(host, RemoteDiscoverySource::probed);
    co_return host.copyWith(open, changes);
}

QCoro::Task<QList<RemoteDiscoveredHost>> sweepTclLan(State state, QList<RemoteDiscoveredHost> known, QStringList,
                                                     std::function<void(const RemoteDiscoveredHost &)> onFound)
{
    using discovery::detail::addedTagFor;
    auto index = std::make_shared<discovery::DiscoveredHostIndex>();
    for (const RemoteDiscoveredHost &host : std::as_const(known))
        index->put(host.ip, host);

    std::optional<QCoro::Task<QList<TclDiscoveredTv>>> discovering;
    if (state->tclDiscover)
        discovering = state->tclDiscover();
    else
        discovering = realTclDiscover();
    const QList<TclDiscoveredTv> tvs = co_await std::move(*discovering);

    QList<RemoteDiscoveredHost> toProbe;
    QSet<QString> answering;
    for (const TclDiscoveredTv &tv : tvs) {
        RemoteDiscoveredHost host;
        host.kvId = kTcl;
        host.ip = tv.address;
        host.port = 6553;
        host.name = tv.name;
        host.serial = tv.mac;
        host.addedTag = addedTagFor(*state, kTcl, tv.address, *index);
        host.sources = RemoteDiscoverySource::ssdp;
        toProbe << host;
        answering.insert(tv.address);
    }
    for (const RemoteDiscoveredHost &old : std::as_const(known)) {
        if (answering.contains(old.ip))
            continue;
        RemoteDiscoveredHost host = old;
        host.kvId = kTcl;
        host.port = old.port.value_or(6553);
        host.addedTag = old.addedTag ? old.addedTag : addedTagFor(*state, kTcl, old.ip, *index);
        host.reachable = std::nullopt;
        host.lastSeen = std::nullopt;
        toProbe << host;
    }

    std::function<QCoro::Task<bool>(RemoteDiscoveredHost)> probe = [state, index, onFound](RemoteDiscoveredHost host) {
        return probeAndMerge(state, index, onFound, std::move(host));
    };
    QCoro::Task<QList<bool>> probing = discovery::detail::mapConcurrent(std::move(toProbe), std::move(probe));
    co_await std::move(probing);

    const QList<RemoteDiscoveredHost> result = discovery::RemoteBrandDiscovery::sorted(index->hosts());
    QCoro::Task<void> remembering = discovery::detail::rememberResult(state, kTcl, result, true);
    co_await std::move(remembering);
    co_return result;
}

} // namespace kelzo::tcl
