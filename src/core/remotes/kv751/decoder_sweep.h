#pragma once

// How discovery finds and recognises the IP694 decoders: the endpoint scan,
// broadcast on the chosen network card and then sent to each known address.
#include "core/remotes/discovery/brand_probes.h"

#include <QList>
#include <QStringList>
#include <functional>

namespace kelzo::kv751 {

QCoro::Task<discovery::RemoteDiscoveredHost> probeDecoderHost(discovery::ProbeState state,
                                                              discovery::RemoteDiscoveredHost host);
QCoro::Task<QList<discovery::RemoteDiscoveredHost>>
sweepDecoders(discovery::ProbeState state, QList<discovery::RemoteDiscoveredHost> known, QStringList extraProbeIps,
              std::function<void(const discovery::RemoteDiscoveredHost &)> onFound);

} // namespace kelzo::kv751
