#include "core/remotes/appletv/device.h"

#include "core/remotes/appletv/apple_tv_remote_controller.h"
#include "core/remotes/appletv/companion_client.h"

namespace kelzo::appletv {

QCoro::Task<ConnResult> Device::login(DeviceItem record)
{
    item = std::move(record);
    m_client = AppleTvRemoteController::makeClient(item);
    co_return ConnResult::success;
}

} // namespace kelzo::appletv
