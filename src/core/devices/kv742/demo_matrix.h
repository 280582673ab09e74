#pragma once

// The KV-742 of the demo: it takes any login and every command line, and
// leaves the status alone (its status request is not answered), so what the
// user changed stays on the page for as long as it is open.
#include "core/devices/framework/demo_http_device.h"

#include <QStringList>
#include <memory>

namespace kelzo {
class DeviceItem;
}

namespace kelzo::kv742 {

class DemoMatrix : public DemoHttpDevice
{
public:
    DemoMatrix();

    static std::unique_ptr<DemoEndpoint> make(const DeviceItem &record);

    // The command lines taken, in order.
    const QStringList &lines() const { return m_lines; }

private:
    QStringList m_lines;
};

} // namespace kelzo::kv742
