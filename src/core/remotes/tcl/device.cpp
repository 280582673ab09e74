#include "core/remotes/tcl/device.h"

#include "core/data/device_data.h"
#include "core/devices/framework/store_record.h"
#include "core/data/remote_pair_store.h"
#include "core/remotes/tcl/tcl_lan_client.h"

#include <QPointer>

namespace kelzo::tcl {

Device::~Device() = default;

QCoro::Task<ConnResult> Device::login(DeviceItem record)
{
    QPointer<Device> self(this);
    item = std::move(record);
    std::optional<QString> phoneId = RemotePairStore::readTclPhoneId(item);
    if (!phoneId) {
        phoneId = TclLanClient::randomPhoneId();
        RemotePairStore::writeTclPhoneId(item, *phoneId);
        if (recordInStore()) {
            co_await storeOwnRecord(*this);
            if (!self)
                co_return ConnResult::success;
        }
    }
    m_lan = std::make_shared<TclLanClient>(item.ipaddr.isSet() ? item.ipaddr.get() : QString(), *phoneId);
    co_return ConnResult::success;
}

} // namespace kelzo::tcl
