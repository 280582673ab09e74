/*
 * Builds the port editor's rows from the port map and sends an input's new VLAN to its switch.
 * editablePorts() combines the switch list, which gives each port its switch and local number,
 * with the entries in `ports`. For a demo record it also fills in missing input VLANs and has
 * demoInputVlan() write them to `settings`, so reading the rows can change the device's state.
 */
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

// The match is exact, so "input" in lower case is a plain switch port too.
PortRole roleOfStoredType(const QString &type)
{
    if (type == QLatin1String("Input"))
        return PortRole::input;
    if (type == QLatin1String("Output"))
        return PortRole::output;
    // "Mgmt", nothing and any other text: a plain switch port.
    return PortRole::management;
}

} // namespace

QList<EditablePort> Device::editablePorts()
{
    // A switch listed without "portCount" has this family's 24 ports, so the
    // editor numbers its ports as the device does.
    const QList<vlanswitch::SwitchEntry> list = switchEntries();
    // An entry without a switch id adds no id here, yet its ports still count towards the total.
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
        // port.port counts from 0 across the matrix. For port 26 on a switch whose offset is 24
        // the local index is 2 and the number shown is 3. A port without a switch id is looked up
        // under id 0.
        const int local = port.port - vlanswitch::switchOffset(list, port.switchId.value_or(0));
        port.number = local + 1;
        port.name = json::memberText(entry, "descp");
        port.role = roleOfStoredType(json::memberText(entry, "portType"));
        if (port.role == PortRole::input) {
            // A stored VLAN below 2 counts as none and becomes 0 in the row. In the demo such an
            // input then gets (port + 1) * 10, so port 4 gets 50, the same pattern the demo
            // switches start with.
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

// Without a switch id the top level of `settings` is patched. With an id that has no settings yet,
// nothing happens and no entry is made for it.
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
    // The list grows up to the index needed, so a short or empty page is no obstacle; the ports
    // added on the way are inputs in VLAN 1.
    while (int(list.size()) <= local)
        list.push_back(Json{{"mode", kInputMode}, {"adminVlans", "1UP"}, {"operVlans", "1UP"}});
    const std::string text = std::to_string(vlan) + "UP";
    if (!list[local].is_object())
        list[local] = Json::object();
    list[local]["adminVlans"] = text;
    list[local]["operVlans"] = text;
}

// The tagged list comes before the untagged one in the call. The VLAN is both the PVID and the
// only untagged member, and no VLAN is tagged.
QCoro::Task<bool> Device::writeInputVlan(int port, int vlan, std::optional<QString> address)
{
    return updatePortVlanCfg(port, kInputMode, vlan, address, QList<int>(), QList<int>{vlan});
}

} // namespace kelzo::kv759
