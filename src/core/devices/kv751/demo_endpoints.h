#pragma once

// The decoders and encoders of the KV-751 demo: a recording transport in the
// process that takes every command a controller sends and answers none, so
// an operation on the demo runs the controller's own steps and reaches no
// network. It lives as long as the device object.
#include "core/devices/framework/demo_endpoint.h"
#include "core/devices/kv751/endpoint_transport.h"

#include <memory>

namespace kelzo {
class DeviceItem;
}

namespace kelzo::kv751 {

class DemoEndpoints : public DemoEndpoint
{
public:
    DemoEndpoints();

    static std::unique_ptr<DemoEndpoint> make(const DeviceItem &record);

    std::shared_ptr<FakeIp694EndpointTransport> units() const { return m_units; }

private:
    std::shared_ptr<FakeIp694EndpointTransport> m_units;
};

} // namespace kelzo::kv751
