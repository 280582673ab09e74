/*
 * Takes over the record and reports success without awaiting anything.
 */
#include "core/remotes/hub/device.h"

namespace kelzo::hub {

QCoro::Task<ConnResult> Device::login(DeviceItem record)
{
    item = std::move(record);
    co_return ConnResult::success;
}

} // namespace kelzo::hub
