/*
 * Lists the ports for editing and keeps the result of an edit. editablePorts() joins the port map
 * with the stored pages, where the pages decide role and VLAN and the port map fills in for a
 * missing mode entry. keepPortEdit() rebuilds the port map from the settings, so an edit has to be
 * in the settings before it runs.
 */
#include "core/devices/kv758/device.h"

#include "core/common/command_queue.h"
#include "core/common/json_read.h"
#include "core/common/value_helpers.h"
#include "core/data/device_data.h"
#include "core/devices/kinds/vlan_switch/port_editor_rules.h"
#include "core/devices/kv758/switch_pages.h"
#include "core/devices/framework/store_record.h"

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
    // For switches 1 and 2 with 48 and 24 ports, switch 2 starts at 48, and an id that no record
    // has gives 72.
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

// Takes the mode as a number or as decimal text. Anything unreadable, and any code other than
// input or output, becomes a management port.
PortRole roleOfMode(const Json &mode)
{
    int code = kSwitchMode;
    if (mode.is_number_integer())
        code = mode.get<int>();
    else if (mode.is_string())
        code = int(vlanswitch::decimalOf(textOf(mode)).value_or(kSwitchMode));
    return code == kInputMode ? PortRole::input : code == kOutputMode ? PortRole::output : PortRole::management;
}

} // namespace

QList<EditablePort> Device::editablePorts()
{
    const Json list = switches();
    QSet<int> configured;
    int total = 0;
    for (const Json &record : list) {
        // firstPortOf() skips the same records, which keeps the total and the offsets in step.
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
        // Counted from 1 within the switch: global port 50 on a second switch that starts at 48 is
        // 50 - 48 + 1 = 3.
        port.number = global - firstPortOf(list, port.switchId.value_or(0)) + 1;
        port.name = json::memberText(entry, "descp");
        // A port without a switch number uses the pages at the top level of the settings and its
        // global number as index.
        Json *switchData = &settings;
        int local = global;
        if (port.switchId) {
            switchData = &settings[key(qint64(*port.switchId))];
            local = global - firstPortOf(list, *port.switchId);
        }
        const Json &vlanPorts = json::arrayAt(*switchData, {key(kVlanPortPath), "data", "ports"});
        // The mode page comes first. Outside its range the port map's portType decides, and its
        // portMode only when that text is empty.
        if (local >= 0 && local < int(vlanPorts.size())) {
            port.role = roleOfMode(json::at(vlanPorts[local], {"mode"}));
        } else {
            const QString stored = json::memberText(entry, "portType");
            port.role = stored.isEmpty() ? roleOfMode(json::at(entry, {"portMode"})) : vlanswitch::roleOfType(stored);
        }
        if (port.role == PortRole::input) {
            const Json &members = json::arrayAt(*switchData, {key(kMembershipPath), "data", "ports"});
            if (local >= 0 && local < int(members.size())) {
                const Json &admin = json::at(members[local], {"adminVlans"});
                const int vlan = parseVlanString(admin.is_string() ? textOf(admin) : QStringLiteral("1UP")).vlanId;
                // VLAN 1 is where unrouted ports sit, so an input there is listed without a VLAN
                // of its own.
                if (vlan >= 2)
                    port.vlan = vlan;
            }
        }
        editable.append(port);
    }
    return editable;
}

QCoro::Task<> Device::keepPortEdit()
{
    // The order matters: the lists are updated once the port map is new, and the record receives
    // the encoded settings before it is stored. No member is used after the wait.
    ports = parsePorts(settings);
    updateLists();
    item.portnamelist = jsonEncode(settings);
    co_await storeOwnRecord(*this, true);
}

} // namespace kelzo::kv758
