#include "core/devices/kv758/device.h"

#include "core/common/json_read.h"
#include "core/devices/kinds/vlan_switch/switch_routing.h"
#include "core/devices/kv758/switch_pages.h"

#include <QDebug>
#include <QPointer>

namespace kelzo::kv758 {

namespace {

void routingLog(const QString &line)
{
    qInfo().noquote() << line;
}


// A queued membership write; its arguments live in its own frame.
QCoro::Task<bool> membershipWrite(QPointer<Device> device, int output, std::optional<int> input, int vlan,
                                  QString address)
{
    if (!device)
        co_return false;
    const bool taken = co_await device->updatePortVlanMembership(output, vlan, address);
    if (!taken && device)
        device->routeNotTaken(output, input);
    co_return taken;
}


} // namespace

QString Device::membershipKey(int switchId, int output)
{
    return vlanswitch::routeWriteKey(switchId, output);
}

int Device::storedVlanOf(int port, int switchId) const
{
    const Json &list = json::arrayAt(json::at(settings, {key(switchId)}), {key(kMembershipPath), "data", "ports"});
    const int index = port - offsetOf(switchId);
    if (index < 0 || index >= int(list.size()) || !list[index].is_object())
        return 1;
    const Json &admin = json::at(list[index], {"adminVlans"});
    return parseVlanString(admin.is_string() ? textOf(admin) : QStringLiteral("1UP")).vlanId;
}

SwitchPortInfo Device::_getSwitchPortInfo(int port)
{
    _ensureOptionsInitialized();
    return vlanswitch::locatePort(ports, switches(), port, kDefaultPortCount,
                                  item.ipaddr.isSet() ? item.ipaddr.get() : QString(),
                                  [this](const Json &entry) -> std::optional<QString> {
                                      const QString address = textOf(json::at(entry, {"ipaddr"}));
                                      return sendsTo(address) ? std::optional<QString>(address) : std::nullopt;
                                  });
}

QCoro::Task<bool> Device::updatePortVlanMembership(int port, int vlanId, std::optional<QString> switchIp)
{
    QString address = switchIp.value_or(item.ipaddr.isSet() ? item.ipaddr.get() : QString());
    if (placeholder(address) || !settingsLoaded)
        co_return true;
    const SwitchPortInfo info = _getSwitchPortInfo(port);
    if (!switchIp)
        address = info.switchIp;
    if (placeholder(address) || !settingsLoaded)
        co_return true;
    const QByteArray body = QStringLiteral("_ds=1&port=%1&A=%2&_de=1").arg(info.localPort).arg(formatVlanString(vlanId)).toUtf8();
    co_return co_await write(address, kMembershipEditPath, body, kFormType, QStringLiteral("updatePortVlanMembership"));
}

QCoro::Task<bool> Device::sendRouting(Routes routes, vlanswitch::QueuedWrites *writes)
{
    try {
        const QList<QPair<int, Routes>> bySwitch = vlanswitch::routesBySwitch(routes, ports);
        for (const auto &[output, input] : routes) {
            const std::string inputKey = key(input);
            const bool inputExists = ports.contains(inputKey) && ports[inputKey].is_object();
            if (!inputExists || !json::hasValue(ports[inputKey], "vlanId")) {
                int vlan = 1;
                if (const std::optional<int> id = inputExists ? switchIdFrom(json::at(ports[inputKey], {"switchId"}))
                                                              : std::nullopt)
                    vlan = storedVlanOf(input, *id);
                if (inputExists)
                    ports[inputKey]["vlanId"] = vlan;
            }
            const std::string outputKey = key(output);
            if (ports.contains(outputKey) && textOf(json::at(ports[outputKey], {"portType"})) == QLatin1String("Output"))
                ports[outputKey]["input"] = input;
        }
        parseSettings();
        for (const auto &[switchId, switchRoutes] : bySwitch) {
            const Json *entry = vlanswitch::switchEntryOf(switches(), switchId);
            if (!entry)
                continue;
            const QString address = textOf(json::at(*entry, {"ipaddr"}));
            if (!sendsTo(address))
                continue;
            for (const auto &[output, input] : switchRoutes) {
                const int vlan = int(json::memberInt(json::at(ports, {key(input)}), "vlanId", 1));
                QPointer<Device> self(this);
                vlanswitch::queueWrite(*m_queue, writes, membershipKey(switchId, output),
                           [self, output = output, input = input, vlan, address] {
                               return membershipWrite(self, output, input, vlan, address);
                           });
            }
        }
        updateLists();
        localChange();
        co_return true;
    } catch (const KelzoException &error) {
        routingLog(error.message());
        co_return false;
    }
}

bool Device::disconnectOutputs(const QList<int> &outputs, vlanswitch::QueuedWrites *writes)
{
    const QList<int> taken = vlanswitch::takeOutputsOff(ports, outputs);
    parseSettings();
    for (const int output : taken) {
        const SwitchPortInfo info = _getSwitchPortInfo(output);
        if (!sendsTo(info.switchIp))
            continue;
        QPointer<Device> self(this);
        const QString address = info.switchIp;
        vlanswitch::queueWrite(*m_queue, writes, membershipKey(info.switchId, output),
                   [self, output, address] { return membershipWrite(self, output, std::nullopt, 1, address); });
    }
    updateLists();
    localChange();
    return true;
}

void Device::routeNotTaken(int output, std::optional<int> input)
{
    routingLog(QStringLiteral("The switch did not take the membership write of output %1").arg(output));
    if (!vlanswitch::forgetRoute(ports, output, input))
        return;
    parseSettings();
    updateLists();
    localChange();
}

QCoro::Task<Outcome> Device::routeOutputs(PortList outputs, std::optional<MatrixPort> input)
{
    return vlanswitch::routeSwitchOutputs(this, std::move(outputs), std::move(input));
}

QCoro::Task<Outcome> Device::routeAllOutputs(MatrixPort input)
{
    co_return co_await routeOutputs(outputPorts(), input);
}

} // namespace kelzo::kv758
