#pragma once

// The demo factory of a family whose demo needs nothing of the record.
#include "core/devices/framework/demo_endpoint.h"

#include <memory>

namespace kelzo {
class DeviceItem;
}

namespace kelzo::sxmatrix {

template <class Demo>
std::unique_ptr<DemoEndpoint> newDemo(const DeviceItem &)
{
    return std::make_unique<Demo>();
}

} // namespace kelzo::sxmatrix
