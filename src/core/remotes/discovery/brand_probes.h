#pragma once

// The probes a brand's descriptor names: each asks one host that answered a
// search whether it is a set of the brand, and never throws (a failure is
// "not reachable").
#include "core/remotes/discovery/remote_discovered_host.h"

#include <QCoro/QCoroTask>
#include <memory>

namespace kelzo::discovery {

struct DiscoveryState;
using ProbeState = std::shared_ptr<DiscoveryState>;

QCoro::Task<RemoteDiscoveredHost> probeRoku(ProbeState state, RemoteDiscoveredHost host);
QCoro::Task<RemoteDiscoveredHost> probeSamsung(ProbeState state, RemoteDiscoveredHost host);
QCoro::Task<RemoteDiscoveredHost> probeLg(ProbeState state, RemoteDiscoveredHost host);
QCoro::Task<RemoteDiscoveredHost> probeTcl(ProbeState state, RemoteDiscoveredHost host);
QCoro::Task<RemoteDiscoveredHost> probeGoogleTv(ProbeState state, RemoteDiscoveredHost host);
QCoro::Task<RemoteDiscoveredHost> probeAppleTv(ProbeState state, RemoteDiscoveredHost host);
QCoro::Task<RemoteDiscoveredHost> probeIp694(ProbeState state, RemoteDiscoveredHost host);

} // namespace kelzo::discovery
