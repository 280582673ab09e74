#include "core/devices/kinds/vlan_switch/switch_matrix_state.h"

#include "core/common/json_read.h"
#include "core/devices/kinds/vlan_switch/switch_settings.h"

#include <QSet>

namespace kelzo::vlanswitch {

MatrixState switchMatrixState(const QList<Json> &inputs, const QList<Json> &outputs, const Json &ports,
                              const QList<int> &linkedPorts, const std::function<QString(const Json &port)> &nameOf,
                              const std::function<QStringList(int port)> &connectedOf)
{
    MatrixState state;
    state.admin = true;
    const QSet<int> up(linkedPorts.begin(), linkedPorts.end());
    auto portOf = [&](const Json &entry, PortRole role) {
        MatrixPort port;
        port.role = role;
        port.port = int(json::memberInt(entry, "portIndex"));
        port.switchId = int(json::memberInt(entry, "switchId"));
        port.name = nameOf(entry);
        port.connected = connectedOf(port.port);
        port.feed = json::hasValue(entry, "input") ? int(json::toInt(entry["input"], -1)) : -1;
        port.shown = json::memberBool(entry, "show", true);
        port.link = up.contains(port.port) ? LinkState::Up : LinkState::Down;
        return port;
    };
    for (const Json &entry : inputs)
        state.inputs.append(portOf(entry, PortRole::Input));
    for (const Json &entry : outputs)
        state.outputs.append(portOf(entry, PortRole::Output));
    for (auto it = ports.begin(); it != ports.end(); ++it) {
        const Json &type = json::at(it.value(), {"portType"});
        const bool input = type == Json("Input");
        const bool output = type == Json("Output");
        state.ports.append(portOf(portListEntry(it.key(), it.value()),
                                  input ? PortRole::Input : output ? PortRole::Output : PortRole::Management));
    }
    return state;
}

} // namespace kelzo::vlanswitch
