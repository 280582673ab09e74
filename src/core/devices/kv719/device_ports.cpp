/*
 * Changes a port's name or role, and converts between global port numbers, used across the device,
 * and local ones, which start at 0 on each switch. settings holds the replies stored per switch,
 * ports the flat records keyed by global number; setPortMode edits both and then posts the change
 * to the port's switch. Global numbers follow the order of switches(), so _getLocalPortIndex and
 * switchPorts must walk that list alike. The reading methods build lists for filters, link states
 * and the editor from the same two stores.
 */
#include "core/devices/framework/device_endpoint.h"
#include "core/devices/kv719/device.h"

#include "core/devices/kv719/device_log.h"
#include "core/devices/kv719/route_lists.h"
#include "core/devices/kv719/switch_cgi.h"
#include "core/devices/switch_cgi/switch_cgi_session.h"
#include "platform/kelzo_exception.h"

#include <QPointer>
#include <QSet>
#include <algorithm>

namespace kelzo::kv719 {

namespace {

Json failure(const char *error)
{
    return {{"success", false}, {"error", error}};
}

// Renames the entry of a routing list in place; true when it was there.
bool renameIn(Json &list, const char *portKey, int local, const QString &descp)
{
    if (!list.is_array())
        return false;
    for (Json &entry : list) {
        if (json::hasValue(entry, portKey) && json::memberInt(entry, portKey) == local) {
            entry["descp"] = descp;
            return true;
        }
    }
    return false;
}

} // namespace

// Subtracts the stored port counts of the switches listed before this one. With switches of 24 and
// 8 ports, global port 26 on the second is 26 - 24 = 2. If the result falls outside the switch's
// own count, or the switch is not found, the global number comes back unchanged and the case is
// logged.
int Device::_getLocalPortIndex(int port, int switchId) const
{
    int sum = 0;
    for (const Json &entry : switches()) {
        const int id = int(json::memberInt(entry, "switchId"));
        // A switch without settings has no global numbers, so it adds nothing to the sum;
        // switchPorts passes over it too.
        if (!settings.contains(json::key(id)))
            continue;
        const int count = int(json::arrayAt(settings, {json::key(id), json::key(kPortPath), "data", "ports"}).size());
        if (id == switchId) {
            if (port - sum >= 0 && port - sum < count)
                return port - sum;
            break;
        }
        sum += count;
    }
    kvLog(QStringLiteral("Could not calculate local port index for global port %1 in switch %2").arg(port).arg(switchId));
    return port;
}

// Changes the stored state first and posts second, so the lists show the edit at once; a refused
// or failed post returns a failure but leaves the stored edit in place. The port needs a record
// with a switchId, and that switch needs settings, else nothing is changed.
QCoro::Task<Json> Device::setPortMode(QString descp, int port, QString type)
{
    QPointer<Device> self(this);
    const Json &record = json::at(ports, {json::key(port)});
    if (!json::hasValue(record, "switchId")) {
        kvLog(QStringLiteral("Port %1 does not have a switch ID").arg(port));
        co_return failure("Port not found in any switch");
    }
    const int id = int(json::memberInt(record, "switchId"));
    const std::string k = json::key(id);
    if (!settings.contains(k)) {
        kvLog(QStringLiteral("Switch %1 not found in settings").arg(id));
        co_return failure("Switch not found");
    }
    const int local = _getLocalPortIndex(port, id);
    Json &stored = settings[k];
    Json &vlan = stored[json::key(kVlanPath)]["data"];
    Json &portInfo = stored[json::key(kPortPath)]["data"]["ports"];
    const bool knownRole = type == QLatin1String("Input") || type == QLatin1String("Output") || type == QLatin1String("Mgmt");
    if (!knownRole) {
        // A role that could not be read is not a new role: the port keeps the
        // one it has in the routing lists and is only renamed.
        if (renameIn(vlan["inputs"], "inPort", local, descp))
            type = QStringLiteral("Input");
        else if (renameIn(vlan["outputs"], "outPort", local, descp))
            type = QStringLiteral("Output");
        else
            type = QStringLiteral("Mgmt");
        ports[json::key(port)]["descp"] = descp;
        if (portInfo.is_array() && local >= 0 && local < int(portInfo.size()) && portInfo[local].is_object())
            portInfo[local]["descp"] = descp;
    } else {
        // Taken out of both lists whatever the old role was, so the port is not listed twice after
        // the push_back below.
        removePort(vlan["outputs"], "outPort", local);
        removePort(vlan["inputs"], "inPort", local);
    }

    // What the user set on the record (hidden, preview address) outlives a role change.
    const Json previous = json::at(ports, {json::key(port)});
    const auto keepUserFlags = [this, port, &previous] {
        Json &record = ports[json::key(port)];
        for (const char *name : {"show", "streamUrl"}) {
            if (json::has(previous, name))
                record[name] = previous.at(name);
        }
    };
    const auto setInfo = [&portInfo, local, &descp](const QString &role) {
        if (portInfo.is_array() && local >= 0 && local < int(portInfo.size()))
            portInfo[local] = {{"descp", descp}, {"modetype", role}};
    };
    // A port given a role here starts without routes, even if it had that role before: an input
    // gets outmap 0, an output a null input, and a management port is in neither list.
    if (!knownRole) {
        // renamed in place above
    } else if (type == QLatin1String("Input")) {
        setInfo(kInputRole);
        ports[json::key(port)] = {{"inPort", local}, {"descp", descp}, {"outmap", 0}, {"switchId", id}};
        vlan["inputs"].push_back({{"inPort", local}, {"descp", descp}, {"outmap", 0}});
    } else if (type == QLatin1String("Output")) {
        setInfo(kOutputRole);
        ports[json::key(port)] = {{"outPort", local}, {"descp", descp}, {"input", nullptr}, {"switchId", id}};
        vlan["outputs"].push_back({{"outPort", local}, {"descp", descp}, {"input", nullptr}});
    } else if (type == QLatin1String("Mgmt")) {
        setInfo(kMgmtRole);
        ports[json::key(port)] = {{"descp", descp}, {"switchId", id}};
    }
    keepUserFlags();
    // push_back put the port last, so port order is restored before the lists are refreshed.
    sortBy(vlan["inputs"], "inPort");
    sortBy(vlan["outputs"], "outPort");
    updateLists();
    // Copied before the wait below, since settings may change or the device go away meanwhile.
    const Json reply = stored[json::key(kPortPath)];

    {
        QString ip;
        bool known = false;
        for (const Json &entry : switches()) {
            if (json::memberInt(entry, "switchId") == id) {
                ip = json::memberText(entry, "ipaddr");
                known = true;
                break;
            }
        }
        if (!known)
            throw KelzoException(QStringLiteral("No switch entry carries switch %1").arg(id));
        // With a placeholder address nothing is posted, and the stored change alone counts as
        // success.
        if (!placeholder(ip)) {
            // By now type is a known role even for a rename: the one found in the routing lists,
            // or Mgmt if the port was in neither.
            const QString body = portEditBody(local, descp, type);
            kvLog(QStringLiteral("setPortMode for switch %1 at ").arg(id) + ip + QStringLiteral(": ") + body);
            try {
                const SwitchCgiSession::Reply answer = co_await sessionFor(ip)->post(kPortEditPath, body.toUtf8(), 4000);
                if (answer.status != 200) {
                    kvLog(QStringLiteral("setPortMode: switch %1 answered %2").arg(id).arg(answer.status));
                    co_return failure("The switch refused the change");
                }
            } catch (const std::exception &error) {
                kvLog(QStringLiteral("setPortMode error: ") + QString::fromUtf8(error.what()));
                co_return failure("The switch did not answer");
            }
        }
    }
    co_return reply;
}

// inPort, outPort and input are local numbers, so both searches also compare switchId. An output
// names the one input that feeds it, stopping at the first match, even if that input is hidden. An
// input names the outputs it feeds, except those with show set to false.
QStringList Device::parseConnectedPorts(const Json &port) const
{
    QStringList names;
    const Json &switchId = json::at(port, {"switchId"});
    if (json::hasValue(port, "outPort") && json::hasValue(port, "input")) {
        const qint64 input = json::memberInt(port, "input");
        for (auto it = ports.begin(); it != ports.end(); ++it) {
            const Json &record = it.value();
            if (json::hasValue(record, "inPort") && json::memberInt(record, "inPort") == input && json::at(record, {"switchId"}) == switchId) {
                names << getPortName(record);
                break;
            }
        }
    }
    if (json::hasValue(port, "inPort")) {
        const qint64 inPort = json::memberInt(port, "inPort");
        for (auto it = ports.begin(); it != ports.end(); ++it) {
            const Json &record = it.value();
            if (json::hasValue(record, "outPort") && json::at(record, {"switchId"}) == switchId && json::hasValue(record, "input")
                && json::memberInt(record, "input") == inPort && json::at(record, {"show"}) != Json(false))
                names << getPortName(record);
        }
    }
    return names;
}

// Adds up the portCount of the switch entries, 24 where an entry has none, and not the stored
// replies: after one switch with portCount 8 and one without, the offset is 8 + 24 = 32. An
// unlisted switch gives 0, the same as the first one.
int Device::getPortOffsetForSwitch(int switchId) const
{
    int sum = 0;
    for (const Json &entry : switches()) {
        if (json::memberInt(entry, "switchId") == switchId)
            return sum;
        sum += int(json::memberInt(entry, "portCount", 24));
    }
    return 0;
}

// Returns global port numbers. Hidden ports are left out under each filter, and a filter text
// other than All, Input, Output or Mgmt gives an empty list.
QList<int> Device::filterDevice(const QString &filterMode) const
{
    const bool showAll = json::at(settings, {"options", "showAll"}) == Json(true);
    QList<int> result;
    for (int i = 0; i < portCount; ++i) {
        const Json &record = json::at(ports, {json::key(i)});
        if (json::at(record, {"show"}) == Json(false))
            continue;
        const QString role = parsePortMode(record);
        if (filterMode == QLatin1String("All")) {
            result << i;
        } else if (filterMode == QLatin1String("Input") || filterMode == QLatin1String("Output")) {
            if (role == filterMode)
                result << i;
        } else if (filterMode == QLatin1String("Mgmt")) {
            if (role != QLatin1String("Mgmt"))
                continue;
            bool linkUp = false;
            if (json::hasValue(record, "switchId")) {
                const int id = int(json::memberInt(record, "switchId"));
                const Json &panel = json::arrayAt(settings, {json::key(id), json::key(kPanelPath), "data", "ports"});
                // The panel reply lists links by local port: global port 26 after a 24-port switch
                // reads element 2. Outside the panel's range the link counts as down.
                const int j = i - getPortOffsetForSwitch(id);
                linkUp = j >= 0 && j < int(panel.size()) && json::at(panel.at(j), {"linkup"}) == Json(true);
            }
            if (showAll || linkUp)
                result << i;
        }
    }
    return result;
}

QList<bool> Device::setLinkupGraphic() const
{
    QList<bool> links;
    for (const Json &entry : switches()) {
        const Json &stored = json::at(settings, {json::key(int(json::memberInt(entry, "switchId")))});
        // A switch without a panel reply adds no elements, so the links of later switches move up
        // in the result.
        if (!json::has(stored, json::key(kPanelPath).c_str()))
            continue;
        for (const Json &link : json::arrayAt(stored, {json::key(kPanelPath), "data", "ports"}))
            links << (json::at(link, {"linkup"}) == Json(true));
    }
    return links;
}

QList<SwitchPort> Device::switchPorts() const
{
    QList<SwitchPort> list;
    int global = 0;
    for (const Json &entry : switches()) {
        const int id = int(json::memberInt(entry, "switchId"));
        const Json &reply = json::at(settings, {json::key(id), json::key(kPortPath)});
        if (reply.is_null())
            continue;
        int number = 1;
        for (const Json &port : json::arrayAt(reply, {"data", "ports"})) {
            const QString role = json::memberText(port, "modetype");
            list.append({id, number++, global++, json::memberText(port, "descp"),
                         role == kInputRole    ? QStringLiteral("Input")
                         : role == kOutputRole ? QStringLiteral("Output")
                         : role == kMgmtRole   ? QStringLiteral("Mgmt")
                                               : QStringLiteral("Unknown")});
        }
    }
    // Sorting moves the rows but not their index, which was given in switches() order. If switch 2
    // is listed before switch 1 with 8 ports each, the sorted list starts with indexes 8 to 15,
    // followed by 0 to 7.
    std::stable_sort(list.begin(), list.end(), [](const SwitchPort &a, const SwitchPort &b) {
        return a.switchId != b.switchId ? a.switchId < b.switchId : a.number < b.number;
    });
    return list;
}

QCoro::Task<bool> Device::setSwitchPort(QString name, int index, QString role)
{
    const Json reply = co_await setPortMode(std::move(name), index, std::move(role));
    // Anything but an explicit false counts as done, since the normal reply is the stored port
    // page and not a success flag.
    co_return !(json::at(reply, {"success"}) == Json(false));
}

// Into the records the device already has, so what else a record carries
// (hidden, routes) stays.
void Device::keepPortNames(const QList<SwitchPort> &list)
{
    for (const SwitchPort &port : list) {
        const std::string k = json::key(port.index);
        // Tested first because ports[k] would add an empty record for a port the device does not
        // know.
        if (!ports.contains(k) || !ports[k].is_object())
            continue;
        ports[k]["descp"] = port.name.toStdString();
    }
    updateLists();
}

} // namespace kelzo::kv719
