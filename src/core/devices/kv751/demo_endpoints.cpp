/*
 * Creates the demo's recording transport at construction; make() ignores the record it is given.
 */
#include "core/devices/kv751/demo_endpoints.h"

namespace kelzo::kv751 {

DemoEndpoints::DemoEndpoints() : m_units(std::make_shared<FakeIp694EndpointTransport>()) {}

std::unique_ptr<DemoEndpoint> DemoEndpoints::make(const DeviceItem &)
{
    return std::make_unique<DemoEndpoints>();
}

} // namespace kelzo::kv751
