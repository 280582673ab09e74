#include "core/devices/kinds/vlan_switch/switch_settings.h"

#include "core/common/json_read.h"
#include "core/common/value_helpers.h"
#include "core/devices/kinds/vlan_switch/port_editor_rules.h"
#include "core/devices/kinds/vlan_switch/vlan_text.h"
#include "platform/kelzo_exception.h"

#include <QDebug>
#include <algorithm>

namespace kelzo::vlanswitch {

namespace {

void settingsLog(const QString &line)
{
    qInfo().noquote() << line;
}

Json lockableGroup(const char *group, std::initializer_list<std::pair<const char *, const char *>> functions)
{
    Json entries = Json::object();
    for (const auto &[name, title] : functions)
        entries[name] = Json{{"name", title}, {"enabled", false}, {"parent", group}};
    return entries;
}

QString storedText(const Json &value)
{
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}

} // namespace

Json defaultPortSettings()
{
    return Json{{"descp", ""}, {"adminStatus", "on"}, {"adminSpeed", "auto"}, {"adminDuplex", "auto"},
                {"adminFlowCtrl", "disable"}};
}

Json defaultSwitchAccounts()
{
    return Json{{"data", {{"users", Json::array({{{"user", "admin"}, {"priv", 15}}, {{"user", "user"}, {"priv", 1}}})}}}};
}

void padPagePorts(Json &list, int highest, const Json &filler)
{
    while (int(list.size()) <= highest)
        list.push_back(filler);
}

Json switchMatrixLockables()
{
    Json lockable = Json::object();
    lockable["ports"] = lockableGroup("ports", {{"portInfo", "Input/Output Setup"}, {"filterPorts", "Filter Ports"}});
    lockable["deviceProperties"] = lockableGroup("deviceProperties", {{"switchManagement", "Switch Management"},
                                                                       {"saveConfig", "Save Configuration"},
                                                                       {"showSwitchIds", "Show Switch IDs"},
                                                                       {"reboot", "Reboot"},
                                                                       {"manual", "Product Manual"}});
    return lockable;
}

void ensureSwitchOptions(Json &settings)
{
    if (!settings.contains("options") || !settings["options"].is_object())
        settings["options"] = Json::object();
    if (!settings["options"].contains("switches") || !settings["options"]["switches"].is_array())
        settings["options"]["switches"] = Json::array();
}

namespace {

void checkStoredSwitchState(const Json &stored)
{
    if (!stored.is_object())
        throw KelzoException(QStringLiteral("the stored switch state is not a map"));
    const Json &storedSwitches = json::at(stored, {"options", "switches"});
    if (!storedSwitches.is_null() && !storedSwitches.is_array())
        throw KelzoException(QStringLiteral("the stored switch list is not a list"));
    for (const Json &entry : json::arrayAt(stored, {"options", "switches"})) {
        if (!entry.is_object() || !json::at(entry, {"switchId"}).is_number_integer())
            throw KelzoException(QStringLiteral("a stored switch has no number"));
        const std::string k = json::key(entry["switchId"].get<int>());
        if (stored.contains(k) && !stored[k].is_object())
            throw KelzoException(QStringLiteral("the stored pages of a switch are not a map"));
    }
}

} // namespace

bool takeStoredSwitchState(Json &settings, const QString &stored)
{
    try {
        if (!stored.isEmpty()) {
            const Json read = jsonDecode(stored);
            checkStoredSwitchState(read);
            settings = read;
        } else {
            settingsLog(QStringLiteral("No portnamelist"));
        }
        return true;
    } catch (const std::exception &error) {
        settingsLog(QStringLiteral("The stored switch state is unreadable: ") + QString::fromUtf8(error.what()));
        return false;
    }
}

void settleSwitchList(Json &options, const QString &address, const QString &model, int portCount)
{
    if (options["switches"].empty()) {
        options["switches"].push_back({{"switchId", 1}, {"ipaddr", address}, {"alias", ""}, {"model", model},
                                       {"portCount", portCount}});
        options["switchCount"] = 1;
        settingsLog(QStringLiteral("Initialized default switch from item.ipaddr: ") + address);
    }
    if (!options.contains("switchCount"))
        options["switchCount"] = options["switches"].size();
}

Json &switchSettingsOf(Json &settings, std::optional<int> switchId)
{
    if (!switchId)
        return settings;
    const std::string k = json::key(*switchId);
    if (!settings.contains(k) || !settings[k].is_object())
        settings[k] = Json::object();
    return settings[k];
}

Json &ensurePagePorts(Json &switchSettings, const std::string &page)
{
    Json stored = switchSettings.contains(page) && switchSettings[page].is_object() ? switchSettings[page] : Json::object();
    Json data = stored.contains("data") && stored["data"].is_object() ? stored["data"] : Json::object();
    if (!data.contains("ports") || !data["ports"].is_array()) {
        const Json &was = data.contains("ports") ? data["ports"] : Json();
        settingsLog(QStringLiteral("Coercing ") + QString::fromStdString(page) + QStringLiteral(" ports from ")
                    + QString::fromUtf8(was.type_name()) + QStringLiteral(" to List"));
        data["ports"] = Json::array();
    }
    stored["data"] = std::move(data);
    switchSettings[page] = std::move(stored);
    return switchSettings[page]["data"]["ports"];
}

Json *pagePortEntry(Json &settings, std::optional<int> switchId, int port, const std::string &page, const Json &filler,
                    int defaultPortCount)
{
    const int local = switchId ? port - switchOffset(json::arrayAt(settings, {"options", "switches"}), *switchId, defaultPortCount)
                               : port;
    Json &list = ensurePagePorts(switchSettingsOf(settings, switchId), page);
    if (local < 0)
        return nullptr;
    while (int(list.size()) <= local)
        list.push_back(filler);
    return &list[local];
}

int switchOffset(const Json &switches, int switchId, int defaultPortCount)
{
    int offset = 0;
    if (!switches.is_array())
        return offset;
    for (const Json &entry : switches) {
        if (switchIdFrom(json::at(entry, {"switchId"})) == switchId)
            break;
        offset += storedPortCount(entry, defaultPortCount);
    }
    return offset;
}

const Json *switchEntryOf(const Json &switches, int switchId)
{
    if (!switches.is_array())
        return nullptr;
    for (const Json &candidate : switches)
        if (switchIdFrom(json::at(candidate, {"switchId"})) == switchId)
            return &candidate;
    return nullptr;
}

SwitchPortInfo locatePort(const Json &ports, const Json &switches, int port, int defaultPortCount,
                          const QString &recordAddress,
                          const std::function<std::optional<QString>(const Json &entry)> &usableAddress)
{
    SwitchPortInfo info{1, recordAddress, port};
    const std::optional<int> switchId = switchIdFrom(json::at(ports, {json::key(port), "switchId"}));
    if (!switchId)
        return info;
    info.switchId = *switchId;
    int offset = 0;
    for (const Json &candidate : json::arrayAt(switches, {})) {
        if (switchIdFrom(json::at(candidate, {"switchId"})) == *switchId) {
            info.localPort = port - offset;
            if (const std::optional<QString> address = usableAddress(candidate))
                info.switchIp = *address;
            return info;
        }
        offset += storedPortCount(candidate, defaultPortCount);
    }
    return info;
}

QList<SwitchSpan> switchSpans(const Json &source, Json &settings,
                              const std::function<int(const Json &entry, const Json &pages)> &countOf, bool pagesAreMaps)
{
    QList<SwitchSpan> spans;
    const Json list = json::arrayAt(source, {"options", "switches"});
    int offset = 0;
    for (int index = 0; index < int(list.size()); ++index) {
        const Json &entry = list[index];
        const int switchId = int(json::memberInt(entry, "switchId"));
        const std::string k = json::key(switchId);
        if (!source.contains(k) || (pagesAreMaps && !source[k].is_object()))
            continue;
        // A list longer than a switch has ports names no switch of the line.
        const int n = std::min(countOf(entry, source[k]), kMostSwitchPorts);
        Json &stored = settings["options"]["switches"];
        if (stored.is_array() && index < int(stored.size()) && stored[index].is_object())
            stored[index]["portCount"] = n;
        spans.append({switchId, k, offset, n});
        offset += n;
    }
    return spans;
}

RoutedInput routedInputOf(Json &ports, int input, int switchId, int offset,
                          const std::function<std::optional<int>(int local)> &storedVlan)
{
    RoutedInput routed;
    const std::string inputKey = json::key(input);
    const bool exists = ports.contains(inputKey) && ports[inputKey].is_object();
    routed.onSwitch = exists && switchIdFrom(json::at(ports[inputKey], {"switchId"})) == switchId;
    routed.local = input - offset;
    if (exists && json::at(ports[inputKey], {"vlanId"}).is_number_integer())
        routed.vlan = ports[inputKey]["vlanId"].get<int>();
    else if (routed.onSwitch)
        routed.vlan = storedVlan(routed.local).value_or(1);
    if (exists)
        ports[inputKey]["vlanId"] = routed.vlan;
    return routed;
}

QList<QPair<int, QList<std::string>>> portsBySwitch(const Json &ports)
{
    QList<int> order;
    QHash<int, QList<std::string>> groups;
    for (auto it = ports.begin(); it != ports.end(); ++it) {
        const std::optional<int> id = switchIdFrom(json::at(it.value(), {"switchId"}));
        if (!id)
            continue;
        if (!groups.contains(*id))
            order.append(*id);
        groups[*id].append(it.key());
    }
    QList<QPair<int, QList<std::string>>> grouped;
    for (const int id : std::as_const(order))
        grouped.append({id, groups.value(id)});
    return grouped;
}

QList<PortOnSwitch> portsOnSwitch(const Json &ports, const QList<std::string> &keys, int offset)
{
    QList<PortOnSwitch> onSwitch;
    for (const std::string &k : keys) {
        const Json &index = json::at(json::at(ports, {k}), {"portIndex"});
        if (!index.is_number_integer() || index.get<int>() < offset)
            continue;
        onSwitch.append({k, index.get<int>(), index.get<int>() - offset});
    }
    return onSwitch;
}

int highestLocal(const QList<PortOnSwitch> &onSwitch)
{
    int highest = -1;
    for (const PortOnSwitch &port : onSwitch)
        highest = std::max(highest, port.local);
    return highest;
}

QList<QPair<int, QList<QPair<int, int>>>> routesBySwitch(const QList<QPair<int, int>> &routes, const Json &ports)
{
    QList<int> order;
    QHash<int, QList<QPair<int, int>>> groups;
    for (const auto &[output, input] : routes) {
        const std::optional<int> id = switchIdFrom(json::at(ports, {json::key(output), "switchId"}));
        if (!id)
            continue;
        if (!groups.contains(*id))
            order.append(*id);
        groups[*id].append({output, input});
    }
    QList<QPair<int, QList<QPair<int, int>>>> grouped;
    for (const int id : std::as_const(order))
        grouped.append({id, groups.value(id)});
    return grouped;
}

QList<int> takeOutputsOff(Json &ports, const QList<int> &outputs)
{
    QList<int> taken;
    for (const int output : outputs) {
        const std::string outputKey = json::key(output);
        if (!ports.contains(outputKey) || storedText(json::at(ports[outputKey], {"portType"})) != QLatin1String("Output"))
            continue;
        ports[outputKey].erase("input");
        taken.append(output);
    }
    return taken;
}

bool forgetRoute(Json &ports, int output, std::optional<int> input)
{
    const std::string outputKey = json::key(output);
    if (!input || !ports.contains(outputKey) || !ports[outputKey].is_object())
        return false;
    Json &port = ports[outputKey];
    const Json &drawn = json::at(port, {"input"});
    // A route drawn since is that route's to settle.
    if (!drawn.is_number_integer() || drawn.get<int>() != *input)
        return false;
    port.erase("input");
    return true;
}

QString routeWriteKey(int switchId, int output)
{
    return QStringLiteral("updatePortVlanMembership_%1_%2").arg(switchId).arg(output);
}

Json portListEntry(const std::string &key, const Json &port)
{
    bool ok = false;
    const int index = QString::fromStdString(key).toInt(&ok);
    Json entry = Json{{"portIndex", ok ? index : 0}};
    for (auto it = port.begin(); it != port.end(); ++it)
        entry[it.key()] = it.value();
    return entry;
}

void patchPortEntry(Json &ports, const std::string &key, const Json &changes)
{
    if (ports.contains(key) && ports[key].is_object()) {
        for (auto it = changes.begin(); it != changes.end(); ++it)
            ports[key][it.key()] = it.value();
    } else {
        ports[key] = changes;
    }
}

QString portLabel(const Json &port, const Json &switches, int defaultPortCount, bool showIds)
{
    const QString name = storedText(json::at(port, {"descp"}));
    const std::optional<int> s = switchIdFrom(json::at(port, {"switchId"}));
    int n = json::has(port, "portIndex") ? int(json::toInt(port["portIndex"], -1)) : -1;
    n = (!s || n < 0) ? n + 1 : n + 1 - switchOffset(switches, *s, defaultPortCount);
    const QString prefix = showIds && s ? QStringLiteral("S%1|").arg(*s) : QString();
    return prefix + (name.isEmpty() ? QStringLiteral("P%1").arg(n) : name);
}

bool setPortShownIn(Json &ports, PortSide side, const QString &key, bool shown)
{
    if (side != PortSide::inputs && side != PortSide::outputs)
        return false;
    const std::string k = key.toStdString();
    const QLatin1String type = side == PortSide::inputs ? QLatin1String("Input") : QLatin1String("Output");
    if (!ports.contains(k) || storedText(json::at(ports[k], {"portType"})) != type)
        return false;
    ports[k]["show"] = shown;
    return true;
}

void keepPortChoices(Json &options, const Json &ports)
{
    if (!options.contains("portConfig"))
        options["portConfig"] = Json::object();
    Json &portConfig = options["portConfig"];
    for (auto it = ports.begin(); it != ports.end(); ++it) {
        for (const char *member : {"show", "streamUrl"}) {
            if (!json::hasValue(it.value(), member))
                continue;
            if (!portConfig.contains(it.key()) || !portConfig[it.key()].is_object())
                portConfig[it.key()] = Json::object();
            portConfig[it.key()][member] = it.value()[member];
        }
    }
}

void replaceSwitchList(Json &settings, const QList<SwitchEntry> &entries)
{
    ensureSwitchOptions(settings);
    QSet<qint64> ids;
    for (const SwitchEntry &entry : entries)
        if (entry.switchId)
            ids.insert(*entry.switchId);
    settings["options"]["switches"] = switchEntriesToJson(entries);
    settings["options"]["switchCount"] = entries.size();
    // What was read from a switch that is gone, or renumbered, goes with it;
    // only the per-switch pages have numbers for keys.
    QList<std::string> gone;
    for (auto it = settings.begin(); it != settings.end(); ++it) {
        bool number = false;
        const qint64 id = QString::fromStdString(it.key()).toLongLong(&number);
        if (number && !ids.contains(id))
            gone.append(it.key());
    }
    for (const std::string &k : std::as_const(gone))
        settings.erase(k);
}

bool isPortRoleText(const QString &role)
{
    return role == QLatin1String("Input") || role == QLatin1String("Output") || role == QLatin1String("Switch")
           || role == QLatin1String("Mgmt");
}

void storePortRole(Json &ports, int port, const QString &name, int switchId, const QString &role, PortModeCodes modes)
{
    const std::string portKey = json::key(port);
    Json entry = ports.contains(portKey) && ports[portKey].is_object() ? ports[portKey] : Json::object();
    entry["portIndex"] = port;
    entry["descp"] = name.toStdString();
    entry["switchId"] = switchId;
    if (role == QLatin1String("Input")) {
        entry["portType"] = "Input";
        entry["portMode"] = modes.input;
    } else if (role == QLatin1String("Output")) {
        entry["portType"] = "Output";
        entry["portMode"] = modes.output;
        entry["input"] = nullptr;
    } else {
        entry["portType"] = "Switch";
        entry["portMode"] = modes.switchPort;
    }
    ports[portKey] = entry;
}

QMap<int, std::string> editablePortKeys(const Json &ports, const QSet<int> &configured, int total)
{
    QMap<int, std::string> keys;
    if (!ports.is_object())
        return keys;
    for (auto it = ports.begin(); it != ports.end(); ++it) {
        const QString text = QString::fromStdString(it.key());
        const std::optional<qint64> number = decimalOf(text);
        if (!number || *number < 0 || *number >= total || text.trimmed() != text)
            continue;
        const std::optional<int> id = switchIdFrom(json::at(it.value(), {"switchId"}));
        if (id && !configured.contains(*id))
            continue;
        keys.insert(int(*number), it.key());
    }
    return keys;
}

std::optional<QString> InputVlanRepair::addressOf(int port) const
{
    return addressByPort.contains(port) ? std::optional<QString>(addressByPort.value(port)) : std::nullopt;
}

InputVlanRepair planInputVlanRepair(const QList<QPair<int, int>> &inputs,
                                    const std::function<std::optional<QString>(int port)> &addressOf)
{
    InputVlanRepair plan;
    QList<QString> order;
    QHash<QString, QList<int>> vlansByAddress;
    for (const auto &[port, vlan] : inputs) {
        const std::optional<QString> address = addressOf(port);
        if (!address)
            continue;
        plan.addressByPort.insert(port, *address);
        if (!vlansByAddress.contains(*address))
            order.append(*address);
        vlansByAddress[*address].append(vlan);
    }
    for (const QString &address : std::as_const(order))
        plan.creations.append({address, vlansByAddress.value(address)});
    return plan;
}

} // namespace kelzo::vlanswitch
