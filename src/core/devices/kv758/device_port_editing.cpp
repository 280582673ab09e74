#include "core/devices/kv758/device.h"

#include "core/common/command_queue.h"
#include "core/common/json_read.h"
#include "core/common/value_helpers.h"
#include "core/data/device_data.h"
#include "core/devices/kinds/vlan_switch/port_editor_rules.h"
#include "core/devices/kv758/switch_pages.h"

#include <QMap>
#include <QPointer>
#include <QSet>

namespace kelzo::kv758 {

using vlanswitch::EditablePort;

namespace {

int portCountOrDefault(const Json &record)
{
    return vlanswitch::storedPortCount(record, kDefaultPortCount);
}

// The global number of the first port of a switch: the ports of the records
// before the first one with that id (all of them when none has it).
int firstPortOf(const Json &switches, int switchId)
{
    int offset = 0;
    for (const Json &record : switches) {
        if (!record.is_object())
            continue;
        if (switchIdFrom(json::at(record, {"switchId"})) == switchId)
            return offset;
        offset += portCountOrDefault(record);
    }
    return offset;
}

PortRole roleOfMode(const Json &mode)
{
    int code = kSwitchMode;
    if (mode.is_number_integer())
        code = mode.get<int>();
    else if (mode.is_string())
        code = int(vlanswitch::decimalOf(textOf(mode)).value_or(kSwitchMode));
    return code == kInputMode ? PortRole::Input : code == kOutputMode ? PortRole::Output : PortRole::Management;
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
    const Json list = switches();
    QSet<int> configured;
    int total = 0;
    for (const Json &record : list) {
        if (!record.is_object())
            continue;
        if (const auto id = switchIdFrom(json::at(record, {"switchId"})))
            configured.insert(*id);
        total += portCountOrDefault(record);
    }
    const QMap<int, std::string> keys = vlanswitch::editablePortKeys(ports, configured, total);
    QList<EditablePort> editable;
    for (auto it = keys.cbegin(); it != keys.cend(); ++it) {
        const int global = it.key();
        const Json entry = ports[it.value()];
        EditablePort port;
        port.port = global;
        port.switchId = entry.is_object() ? switchIdFrom(json::at(entry, {"switchId"})) : std::nullopt;
        port.number = global - firstPortOf(list, port.switchId.value_or(0)) + 1;
        port.name = json::memberText(entry, "descp");
        Json *switchData = &settings;
        int local = global;
        if (port.switchId) {
            switchData = &settings[key(qint64(*port.switchId))];
            local = global - firstPortOf(list, *port.switchId);
        }
        const Json &vlanPorts = json::arrayAt(*switchData, {key(kVlanPortPath), "data", "ports"});
        if (local >= 0 && local < int(vlanPorts.size())) {
            port.role = roleOfMode(json::at(vlanPorts[local], {"mode"}));
        } else {
            const QString stored = json::memberText(entry, "portType");
            port.role = stored.isEmpty() ? roleOfMode(json::at(entry, {"portMode"})) : vlanswitch::roleOfType(stored);
        }
        if (port.role == PortRole::Input) {
            const Json &members = json::arrayAt(*switchData, {key(kMembershipPath), "data", "ports"});
            if (local >= 0 && local < int(members.size())) {
                const Json &admin = json::at(members[local], {"adminVlans"});
                const int vlan = parseVlanString(admin.is_string() ? textOf(admin) : QStringLiteral("1UP")).vlanId;
                if (vlan >= 2)
                    port.vlan = vlan;
            }
        }
        editable.append(port);
    }
    return editable;
}

std::optional<QString> Device::switchAddressOf(std::optional<int> switchId) const
{
    if (!switchId)
        return std::nullopt;
    for (const Json &record : switches())
        if (record.is_object() && switchIdFrom(json::at(record, {"switchId"})) == *switchId)
            return json::memberText(record, "ipaddr");
    return std::nullopt;
}

std::optional<int> Device::switchOfPort(int port) const
{
    const Json &entry = json::at(ports, {key(port)});
    return entry.is_object() ? switchIdFrom(json::at(entry, {"switchId"})) : std::nullopt;
}

QString Device::switchTitle(int switchId) const
{
    QStringList details;
    for (const Json &record : switches()) {
        if (!record.is_object() || switchIdFrom(json::at(record, {"switchId"})) != switchId)
            continue;
        for (const char *name : {"alias", "ipaddr"}) {
            const QString text = json::memberText(record, name);
            if (!text.isEmpty())
                details.append(text);
        }
        break;
    }
    if (details.isEmpty() && switchId == 0 && item.ipaddr.isSet() && !item.ipaddr.get().isEmpty())
        details.append(item.ipaddr.get());
    QString title = QStringLiteral("Switch ") + QString::number(switchId);
    if (!details.isEmpty())
        title += QStringLiteral(" · ") + details.join(QStringLiteral(" · "));
    return title;
}

QCoro::Task<> Device::keepPortEdit()
{
    ports = parsePorts(settings);
    updateLists();
    item.portnamelist = jsonEncode(settings);
    if (!recordInStore())
        co_return;
    co_await services().store.updateDevice(item.id.get(), item);
}

QCoro::Task<bool> Device::applyPortName(int port, QString name)
{
    const std::optional<int> switchId = switchOfPort(port);
    const std::optional<QString> address = switchAddressOf(switchId);
    patchPortDescpInSettings(port, name, switchId);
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
    const std::optional<int> switchId = switchOfPort(port);
    const std::optional<QString> address = switchAddressOf(switchId);
    patchInputVlanInSettings(port, vlan, switchId);
    QPointer<Device> self(this);
    m_queue->queueCommand(QStringLiteral("updatePortVlanMembership_") + QString::number(port),
                          [self, port, vlan, switchVlans, address]() -> QCoro::Task<bool> {
                              if (!self)
                                  co_return false;
                              co_await self->createVlan(switchVlans, address);
                              if (!self)
                                  co_return false;
                              co_return co_await self->updatePortVlanMembership(port, vlan, address);
                          });
    co_await keepPortEdit();
    co_return true;
}

void Device::repairInputVlans(QList<QPair<int, int>> inputs)
{
    // Where an input's VLAN lives: its switch, or the device itself.
    const vlanswitch::InputVlanRepair plan = vlanswitch::planInputVlanRepair(inputs, [this](int port) {
        const std::optional<int> switchId = switchOfPort(port);
        return switchId ? switchAddressOf(switchId) : std::optional<QString>(item.ipaddr.isSet() ? item.ipaddr.get() : QString());
    });
    for (const auto &[address, vlans] : plan.creations) {
        m_queue->queueCommand(QStringLiteral("createVlans_switch_") + address,
                              [this, vlans = vlans, address = address]() { return createVlan(vlans, address); });
    }
    for (const QPair<int, int> &input : std::as_const(inputs)) {
        const int port = input.first;
        const int vlan = input.second;
        const std::optional<QString> address = plan.addressOf(port);
        m_queue->queueCommand(QStringLiteral("updatePortVlanMembership_") + QString::number(port),
                              [this, port, vlan, address]() { return updatePortVlanMembership(port, vlan, address); });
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

} // namespace kelzo::kv758
