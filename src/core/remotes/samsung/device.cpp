#include "core/remotes/samsung/device.h"

#include "core/remotes/samsung/samsung_remote_controller.h"
#include "core/remotes/samsung/samsung_tizen_client.h"

namespace kelzo::samsung {

QCoro::Task<ConnResult> Device::login(DeviceItem record)
{
    item = std::move(record);
    m_record = std::make_shared<DeviceItem>(item);
    m_client = SamsungRemoteController::makeClient(m_record, &services().store);
    co_return ConnResult::success;
}

} // namespace kelzo::samsung
