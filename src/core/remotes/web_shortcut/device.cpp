#include "core/remotes/web_shortcut/device.h"

#include "core/remotes/web_link_data.h"

namespace kelzo::web_shortcut {

QCoro::Task<ConnResult> Device::login(DeviceItem record)
{
    item = std::move(record);
    co_return ConnResult::success;
}

std::optional<QUrl> Device::address() const
{
    return WebLinkData::parseWebUrl(WebLinkData::readWebUrlField(item));
}

} // namespace kelzo::web_shortcut
