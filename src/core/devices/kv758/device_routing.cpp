#include "core/devices/kv758/device.h"

#include "core/common/json_read.h"
#include "core/devices/kv758/switch_pages.h"

namespace kelzo::kv758 {

int Device::storedInputVlan(int port, int switchId) const
{
    const Json &list = json::arrayAt(json::at(settings, {key(switchId)}), {key(kMembershipPath), "data", "ports"});
    const int index = port - offsetOf(switchId);
    if (index < 0 || index >= int(list.size()) || !list[index].is_object())
        return 1;
    const Json &admin = json::at(list[index], {"adminVlans"});
    return parseVlanString(admin.is_string() ? textOf(admin) : QStringLiteral("1UP")).vlanId;
}

QCoro::Task<bool> Device::writeOutputVlan(int output, int vlan, QString address)
{
    return updatePortVlanMembership(output, vlan, address);
}

QCoro::Task<bool> Device::writeInputVlan(int port, int vlan, std::optional<QString> address)
{
    return updatePortVlanMembership(port, vlan, address);
}

QCoro::Task<bool> Device::updatePortVlanMembership(int port, int vlanId, std::optional<QString> switchIp)
{
    QString address = switchIp.value_or(item.ipaddr.isSet() ? item.ipaddr.get() : QString());
    if (placeholder(address) || !settingsLoaded)
        co_return true;
    const vlanswitch::SwitchPortInfo info = _getSwitchPortInfo(port);
    if (!switchIp)
        address = info.switchIp;
    if (placeholder(address) || !settingsLoaded)
        co_return true;
    const QByteArray body = QStringLiteral("_ds=1&port=%1&A=%2&_de=1").arg(info.localPort).arg(formatVlanString(vlanId)).toUtf8();
    co_return co_await write(address, kMembershipEditPath, body, kFormType, QStringLiteral("updatePortVlanMembership"));
}

} // namespace kelzo::kv758
