/*
 * Stores the record, builds the client from its address, empty when unset, and reports success
 * without a connection.
 */
#include "core/remotes/roku/device.h"

#include "core/remotes/roku/roku_ecp_client.h"

namespace kelzo::roku {

QCoro::Task<ConnResult> Device::login(DeviceItem record)
{
    item = std::move(record);
    m_client = std::make_shared<RokuEcpClient>(item.ipaddr.isSet() ? item.ipaddr.get() : QString());
    co_return ConnResult::success;
}

} // namespace kelzo::roku
