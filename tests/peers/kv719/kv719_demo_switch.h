#pragma once

// Steps on the demo's switch of a KV-719 device object, as someone at the
// switch's own pages would take them: what the device's next poll reads.
#include "core/data/device_item.h"
#include "core/devices/framework/demo_endpoint.h"
#include "core/devices/kv719/device.h"
#include "core/devices/kv719/switch_cgi.h"

#include <QList>
#include <QPair>

namespace kelzo::test {

// The demo's switch answering for a demo record (made on its first use).
inline DemoEndpoint *kv719DemoSwitch(kv719::Device &device)
{
    (void)device.transport().reachesIpv4(kDemoAddress);
    return device.transport().demo();
}

// The demo's switch routes exactly these (input, output) pairs, switch-local.
inline void routeOnDemoSwitch(kv719::Device &device, const QList<QPair<int, int>> &pairs, int mode = 9)
{
    DemoEndpoint *demo = kv719DemoSwitch(device);
    demo->answer({"POST", kDemoAddress, kv719::kLoginPath, "_ds=1&username=admin&_de=1", {}});
    demo->answer({"POST", kDemoAddress, kv719::kRoutingPath, kv719::routingBody(mode, pairs).toUtf8(), {}});
}

} // namespace kelzo::test
