#include "core/devices/kv759/device.h"

#include "core/common/json_read.h"
#include "core/data/device_data.h"
#include "core/devices/kinds/vlan_switch/port_editor_rules.h"
#include "core/devices/kinds/vlan_switch/switch_entry.h"
#include "core/devices/kinds/vlan_switch/vlan_text.h"
#include "core/devices/kv759/parser.h"

#include <QHash>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <string>

namespace kelzo::kv759 {

using json::key;
using vlanswitch::EditablePort;
using vlanswitch::switchIdFrom;

namespace {

PortRole roleOfStoredType(const QString &type)
{
    if (type == QLatin1String("Input"))
        return PortRole::Input;
    if (type == QLatin1String("Output"))
        return PortRole::Output;
    // "Mgmt", nothing and any other text: a plain switch port.
    return PortRole::Management;
}

} // namespace

QCoro::Task<> Device::readEditablePorts()
{
    QPointer<Device> self(this);
    co_await getAllSettings();
    if (self)
        co_await fetchPortNames();
}

QList<EditablePort> Device::editablePorts()
{
    // A switch listed without "portCount" has this family's 24 ports, so the
    // editor numbers its ports as the device does.
    const QList<vlanswitch::SwitchEntry> list = switchEntries();
    QSet<int> configured;
    int total = 0;
    for (const vlanswitch::SwitchEntry &entry : list) {
        if (entry.switchId)
            configured.insert(*entry.switchId);
        total += entry.portCount;
    }
    const QMap<int, std::string> keys = vlanswitch::editablePortKeys(ports, configured, total);
    const bool demo = item.isDemo();
    QList<EditablePort> editable;
    for (auto it = keys.cbegin(); it != keys.cend(); ++it) {
        const Json &entry = ports[it.value()];
        EditablePort port;
        port.port = it.key();
        port.switchId = switchIdFrom(json::at(entry, {"switchId"}));
        const int local = port.port - vlanswitch::switchOffset(list, port.switchId.value_or(0));
        port.number = local + 1;
        port.name = json::memberText(entry, "descp");
        port.role = roleOfStoredType(json::memberText(entry, "portType"));
        if (port.role == PortRole::Input) {
            const int vlan = int(json::memberInt(entry, "vlanId", 1));
            port.vlan = vlan >= 2 ? vlan : 0;
            if (demo && port.vlan == 0) {
                port.vlan = (port.port + 1) * 10;
                demoInputVlan(port.switchId, local, port.vlan);
            }
        }
        editable.append(port);
    }
    return editable;
}

void Device::demoInputVlan(std::optional<int> switchId, int local, int vlan)
{
    Json *data = &settings;
    if (switchId) {
        const std::string k = key(*switchId);
        if (!settings.contains(k) || !settings[k].is_object())
            return;
        data = &settings[k];
    }
    if (local < 0)
        return;
    Json &list = _ensureEndpointPortsList(*data, kVlanPortKey);
    while (int(list.size()) <= local)
        list.push_back(Json{{"mode", kInputMode}, {"adminVlans", "1UP"}, {"operVlans", "1UP"}});
    const std::string text = std::to_string(vlan) + "UP";
    if (!list[local].is_object())
        list[local] = Json::object();
    list[local]["adminVlans"] = text;
    list[local]["operVlans"] = text;
}

QString Device::switchTitle(int switchId) const
{
    return vlanswitch::switchTitle(switchEntries(), switchId, recordAddress());
}

std::optional<QString> Device::editedSwitchAddress(int port) const
{
    const std::optional<int> switchId = switchIdFrom(json::at(ports, {key(port), "switchId"}));
    if (!switchId)
        return std::nullopt;
    for (const vlanswitch::SwitchEntry &entry : switchEntries())
        if (entry.switchId == *switchId)
            return entry.address;
    return std::nullopt;
}

QCoro::Task<> Device::keepPortEdit()
{
    writeStateIntoRecord();
    if (!recordInStore())
        co_return;
    co_await services().store.updateDevice(item.id.get(), item);
}

QCoro::Task<bool> Device::applyPortName(int port, QString name)
{
    const std::optional<QString> address = editedSwitchAddress(port);
    patchPortDescpInSettings(port, name, switchIdFrom(json::at(ports, {key(port), "switchId"})));
    m_queue->queueCommand(QStringLiteral("updatePortName_") + QString::number(port),
                          [this, port, name, address]() { return updatePortName(port, name, address); });
    co_await keepPortEdit();
    co_return true;
}

QCoro::Task<bool> Device::applyPortRole(int port, std::optional<PortRole> role, QString name)
{
    const QString type = vlanswitch::typeOfRole(role.value_or(PortRole::Management));
    patchPortEntry(QString::number(port), Json{{"portType", type.toStdString()}, {"descp", name.toStdString()}});
    m_queue->queueCommand(QStringLiteral("setPortMode_") + QString::number(port),
                          [this, port, type, name]() -> QCoro::Task<bool> {
                              co_await setPortMode(name, port, type);
                              co_return true;
                          });
    co_await keepPortEdit();
    co_return true;
}

QCoro::Task<bool> Device::applyInputVlan(int port, int vlan, QList<int> switchVlans)
{
    const std::optional<QString> address = editedSwitchAddress(port);
    patchInputVlanInSettings(port, vlan, switchIdFrom(json::at(ports, {key(port), "switchId"})));
    QPointer<Device> self(this);
    m_queue->queueCommand(QStringLiteral("updatePortVlanCfg_") + QString::number(port),
                          [self, port, vlan, switchVlans, address]() -> QCoro::Task<bool> {
                              if (!self)
                                  co_return false;
                              co_await self->createVlan(switchVlans, address);
                              if (!self)
                                  co_return false;
                              const QList<int> untagged{vlan};
                              const bool done = co_await self->updatePortVlanCfg(port, kInputMode, vlan, address,
                                                                                 QList<int>(), untagged);
                              co_return done;
                          });
    co_await keepPortEdit();
    co_return true;
}

void Device::repairInputVlans(QList<QPair<int, int>> inputs)
{
    // Where an input's VLAN lives: its switch, or the record's own address.
    const vlanswitch::InputVlanRepair plan = vlanswitch::planInputVlanRepair(inputs, [this](int port) {
        const bool onSwitch = switchIdFrom(json::at(ports, {key(port), "switchId"})).has_value();
        return onSwitch ? editedSwitchAddress(port) : std::optional<QString>(recordAddress());
    });
    for (const auto &[address, vlans] : plan.creations) {
        m_queue->queueCommand(QStringLiteral("createVlans_switch_") + address,
                              [this, vlans = vlans, address = address]() { return createVlan(vlans, address); });
    }
    for (const auto &[port, vlan] : std::as_const(inputs)) {
        const std::optional<QString> address = plan.addressOf(port);
        m_queue->queueCommand(QStringLiteral("updatePortVlanCfg_") + QString::number(port),
                              [this, port = port, vlan = vlan, address]() {
                                  return updatePortVlanCfg(port, kInputMode, vlan, address, QList<int>(), QList<int>{vlan});
                              });
    }
}

void Device::portEditsDone()
{
    parseSettings();
    ports = parsePorts(settings);
    updateLists();
    bumpRefresh();
    pauseTimer = false;
}

} // namespace kelzo::kv759
