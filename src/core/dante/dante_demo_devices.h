#pragma once

// The Dante devices of the demo: a stage box, a console and an amplifier
// rack that a browse in this process finds at once, as their advertisements
// would tell them, and that take every ARC command and answer none. Nothing
// is browsed for or sent on a network.
#include "core/devices/framework/demo_endpoint.h"
#include "platform/dns_sd.h"

#include <QList>
#include <memory>

namespace kelzo {
class DeviceItem;
}

namespace kelzo::dante {

class DanteDemoDevices : public DemoEndpoint, public DnsSdBrowser
{
public:
    static std::unique_ptr<DemoEndpoint> make(const DeviceItem &record);

    // Every advertisement of the demo's devices, of all three types.
    static QList<DnsSdService> advertisements();

    // Reports each advertisement of the types on the next turn of the loop.
    std::unique_ptr<DnsSdBrowse> startBrowse(const QStringList &types) override;
};

} // namespace kelzo::dante
