#pragma once

// How discovery finds and recognises Apple TVs: their Companion service over
// DNS-SD, then the Companion port of each host.
#include "core/remotes/discovery/brand_probes.h"

#include <QList>
#include <QStringList>
#include <functional>

namespace kelzo::appletv {

QCoro::Task<discovery::RemoteDiscoveredHost> probeCompanionHost(discovery::ProbeState state,
                                                                discovery::RemoteDiscoveredHost host);
QCoro::Task<QList<discovery::RemoteDiscoveredHost>>
sweepCompanion(discovery::ProbeState state, QList<discovery::RemoteDiscoveredHost> known, QStringList extraProbeIps,
               std::function<void(const discovery::RemoteDiscoveredHost &)> onFound);

} // namespace kelzo::appletv
