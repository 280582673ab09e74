#include "core/remotes/vizio/device.h"

#include "core/remotes/vizio/vizio_remote_controller.h"
#include "core/remotes/vizio/vizio_smartcast_client.h"

namespace kelzo::vizio {

QCoro::Task<ConnResult> Device::login(DeviceItem record)
{
    item = std::move(record);
    m_record = std::make_shared<DeviceItem>(item);
    m_client = VizioRemoteController::makeClient(m_record, &services().store);
    co_return ConnResult::success;
}

} // namespace kelzo::vizio
