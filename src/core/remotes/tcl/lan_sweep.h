#pragma once

// How discovery finds and recognises the TCL sets: their own LAN discovery,
// then the control port (or the Android TV ports) of each host.
#include "core/remotes/discovery/brand_probes.h"

#include <QList>
#include <QStringList>
#include <functional>

namespace kelzo::tcl {

QCoro::Task<discovery::RemoteDiscoveredHost> probeTclHost(discovery::ProbeState state,
                                                          discovery::RemoteDiscoveredHost host);
QCoro::Task<discovery::RemoteDiscoveredHost> probeGoogleTvHost(discovery::ProbeState state,
                                                               discovery::RemoteDiscoveredHost host);
QCoro::Task<QList<discovery::RemoteDiscoveredHost>>
sweepTclLan(discovery::ProbeState state, QList<discovery::RemoteDiscoveredHost> known, QStringList extraProbeIps,
            std::function<void(const discovery::RemoteDiscoveredHost &)> onFound);

} // namespace kelzo::tcl
