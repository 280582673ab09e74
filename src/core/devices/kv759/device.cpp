#include "core/devices/kv759/device.h"

#include "core/common/json_read.h"
#include "core/common/value_helpers.h"
#include "core/devices/kinds/vlan_switch/vlan_text.h"
#include "core/devices/kv758/switch_pages.h"
#include "core/devices/kv759/parser.h"

#include <QDebug>
#include <QMap>
#include <QSet>
#include <algorithm>

namespace kelzo::kv759 {

using json::key;
using vlanswitch::formatVlanString;
using vlanswitch::switchIdFrom;

namespace {

void modelLog(const QString &line)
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

Json defaultSettings()
{
    auto empty = [] { return Json{{"data", {{"ports", Json::array()}}}}; };
    Json settings = Json::object();
    settings[kVlanTableKey] = empty();
    settings[kPortConfigKey] = empty();
    settings[kVlanPortKey] = empty();
    settings[kPanelKey] = empty();
    settings[kAccountKey] = defaultAccounts();
    settings["options"] = Json{{"filterMode", "All"},
                               {"modeNames", Json::array({"Custom", "mode2", "mode3", "mode4"})},
                               {"privilege", "admin"},
                               {"currentMode", 0},
                               {"switches", Json::array()},
                               {"switchCount", 1}};
    return settings;
}

QString textOf(const Json &value)
{
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}

// The entry with its key as "portIndex" when it has none, for the lists.
Json listEntry(const std::string &portKey, const Json &port)
{
    bool ok = false;
    const int index = QString::fromStdString(portKey).toInt(&ok);
    Json entry = Json{{"portIndex", ok ? index : 0}};
    for (auto it = port.begin(); it != port.end(); ++it)
        entry[it.key()] = it.value();
    return entry;
}

// Writes VLAN `v` into a VLAN port entry: PVID, untagged list and text together.
void setVlan(Json &entry, int v)
{
    if (!entry.is_object())
        entry = Json::object();
    entry["pvid"] = v;
    entry["untaggedVlans"] = Json::array({v});
    entry["adminVlans"] = formatVlanString(v).toStdString();
}

Json fillerVlanPort()
{
    return vlanPortEntry(kInputMode, 1);
}

} // namespace

Device::Device(const FamilyServices &context) : MatrixDevice(context), m_queue(new CommandQueue(this))
{
    pauseTimer = false;
    settings = defaultSettings();
    for (int n = 1; n <= modeCount; ++n)
        modes[key(n)] = {{"val", n}, {"name", "mode" + std::to_string(n)}, {"data", Json::object()}};
    m_lockable = Json::object();
    m_lockable["ports"] = lockableGroup("ports", {{"portInfo", "Input/Output Setup"}, {"filterPorts", "Filter Ports"}});
    m_lockable["deviceProperties"] = lockableGroup("deviceProperties", {{"switchManagement", "Switch Management"},
                                                                         {"saveConfig", "Save Configuration"},
                                                                         {"showSwitchIds", "Show Switch IDs"},
                                                                         {"reboot", "Reboot"},
                                                                         {"manual", "Product Manual"}});
}

Device::~Device() = default;

bool Device::placeholder(const QString &address) const
{
    return address == kv758::kTestAddress && !transport().reachesIpv4(address);
}

bool Device::sendsTo(const QString &address) const
{
    return !address.isEmpty() && transport().reachesIpv4(address);
}

QString Device::recordAddress() const
{
    return item.ipaddr.isSet() ? item.ipaddr.get().trimmed() : QString();
}

const Json &Device::switches() const
{
    return json::arrayAt(settings, {"options", "switches"});
}

void Device::_ensureOptionsInitialized()
{
    if (!settings.contains("options") || !settings["options"].is_object())
        settings["options"] = Json::object();
    if (!settings["options"].contains("switches") || !settings["options"]["switches"].is_array())
        settings["options"]["switches"] = Json::array();
}

int Device::offsetOf(int switchId) const
{
    return vlanswitch::switchOffset(vlanswitch::switchEntriesFromJson(switches(), kDefaultPortCount), switchId);
}

void Device::init()
{
    m_initialised = true;
    managementPortCount = 2;
    const QString address = item.ipaddr.isSet() ? item.ipaddr.get() : QString();
    try {
        const QString stored = item.portnamelist.isSet() ? item.portnamelist.get() : QString();
        if (!stored.isEmpty()) {
            const Json read = jsonDecode(stored);
            if (!read.is_object())
                throw KelzoException(QStringLiteral("the stored switch state is not a map"));
            const Json &storedSwitches = json::at(read, {"options", "switches"});
            if (!storedSwitches.is_null() && !storedSwitches.is_array())
                throw KelzoException(QStringLiteral("the stored switch list is not a list"));
            for (const Json &entry : json::arrayAt(read, {"options", "switches"})) {
                if (!entry.is_object() || !json::at(entry, {"switchId"}).is_number_integer())
                    throw KelzoException(QStringLiteral("a stored switch has no number"));
                const std::string k = key(entry["switchId"].get<int>());
                if (read.contains(k) && !read[k].is_object())
                    throw KelzoException(QStringLiteral("the stored pages of a switch are not a map"));
            }
            settings = read;
        } else {
            modelLog(QStringLiteral("No portnamelist"));
        }
    } catch (const std::exception &error) {
        modelLog(QStringLiteral("The stored switch state is unreadable: ") + QString::fromUtf8(error.what()));
        settings = defaultSettings();
        settings["options"] = Json{{"filterMode", "All"},
                                   {"privilege", "admin"},
                                   {"modeNames", Json::array({"mode1", "mode2", "mode3", "mode4"})},
                                   {"currentMode", 0}};
    }
    _ensureOptionsInitialized();
    Json &options = settings["options"];
    if (options["switches"].empty()) {
        options["switches"].push_back({{"switchId", 1}, {"ipaddr", address}, {"alias", ""}, {"model", "KV-759"},
                                       {"portCount", portsPerSwitch}});
        options["switchCount"] = 1;
        modelLog(QStringLiteral("Initialized default switch from item.ipaddr: ") + address);
    }
    if (!options.contains("switchCount"))
        options["switchCount"] = options["switches"].size();
    const Json list = options["switches"];
    for (const Json &entry : list) {
        const std::string k = key(entry["switchId"].get<int>());
        if (!settings.contains(k))
            settings[k] = Json::object();
        Json &perSwitch = settings[k];
        if (!perSwitch.empty() && perSwitch.contains(kVlanTableKey))
            continue;
        const Json generated = generatedSwitch(int(json::memberInt(entry, "portCount", kDefaultPortCount)));
        for (auto it = generated.begin(); it != generated.end(); ++it)
            if (it.key() != kPortConfigKey || !perSwitch.contains(kPortConfigKey))
                perSwitch[it.key()] = it.value();
    }
    ports = parsePorts(settings);
    parseSettings();
    updateLists();
    setRefresh(0);
}

Json &Device::switchSettingsFor(std::optional<int> switchId)
{
    if (!switchId)
        return settings;
    const std::string k = key(*switchId);
    if (!settings.contains(k) || !settings[k].is_object())
        settings[k] = Json::object();
    return settings[k];
}

Json &Device::_ensureEndpointPortsList(Json &switchSettings, const std::string &endpoint)
{
    Json page = switchSettings.contains(endpoint) && switchSettings[endpoint].is_object() ? switchSettings[endpoint]
                                                                                          : Json::object();
    Json data = page.contains("data") && page["data"].is_object() ? page["data"] : Json::object();
    if (!data.contains("ports") || !data["ports"].is_array()) {
        const Json &was = data.contains("ports") ? data["ports"] : Json();
        modelLog(QStringLiteral("Coercing ") + QString::fromStdString(endpoint) + QStringLiteral(" ports from ")
                 + QString::fromUtf8(was.type_name()) + QStringLiteral(" to List"));
        data["ports"] = Json::array();
    }
    page["data"] = std::move(data);
    switchSettings[endpoint] = std::move(page);
    return switchSettings[endpoint]["data"]["ports"];
}

void Device::parseSettings()
{
    // Ports grouped by switch, switches in the order they first appear.
    QList<int> order;
    QMap<int, QList<std::string>> groups;
    for (auto it = ports.begin(); it != ports.end(); ++it) {
        const std::optional<int> id = switchIdFrom(json::at(it.value(), {"switchId"}));
        if (!id)
            continue;
        if (!groups.contains(*id))
            order.append(*id);
        groups[*id].append(it.key());
    }
    for (const int s : order) {
        if (!settings.contains(key(s))) {
            modelLog(QStringLiteral("Switch %1 not found in settings").arg(s));
            continue;
        }
        Json &m = switchSettingsFor(s);
        // Both lists first: adding one moves the other.
        _ensureEndpointPortsList(m, kPortConfigKey);
        _ensureEndpointPortsList(m, kVlanPortKey);
        Json &P = m[kPortConfigKey]["data"]["ports"];
        Json &V = m[kVlanPortKey]["data"]["ports"];
        const int o = offsetOf(s);
        struct Entry
        {
            std::string key;
            int global;
            int local;
        };
        QList<Entry> entries;
        for (const std::string &k : groups.value(s)) {
            const Json &index = json::at(ports[k], {"portIndex"});
            if (!index.is_number_integer() || index.get<int>() < o)
                continue;
            entries.append({k, index.get<int>(), index.get<int>() - o});
        }
        if (!entries.isEmpty()) {
            const int a = std::max_element(entries.begin(), entries.end(),
                                           [](const Entry &x, const Entry &y) { return x.local < y.local; })->local;
            while (int(P.size()) <= a)
                P.push_back(fillerPortConfig());
            while (int(V.size()) <= a)
                V.push_back(fillerVlanPort());
        }
        auto withinV = [&V](int index) { return index >= 0 && index < int(V.size()); };
        QSet<int> done;
        // Outputs take the VLAN of their input, and the input keeps it.
        for (const Entry &e : entries) {
            const Json port = ports[e.key];
            if (!P[e.local].is_object())
                P[e.local] = fillerPortConfig();
            P[e.local]["descp"] = json::hasValue(port, "descp") && port["descp"].is_string() ? port["descp"] : Json("");
            if (!V[e.local].is_object())
                V[e.local] = fillerVlanPort();
            const QString type = textOf(json::at(port, {"portType"}));
            if (json::at(port, {"portMode"}).is_number_integer())
                V[e.local]["mode"] = port["portMode"];
            else
                V[e.local]["mode"] = type == QLatin1String("Input") ? kInputMode
                                     : type == QLatin1String("Output") ? kOutputMode : kSwitchMode;
            if (type != QLatin1String("Output"))
                continue;
            if (!json::hasValue(port, "input")) {
                setVlan(V[e.local], 1);
                continue;
            }
            const int g = int(json::toInt(port["input"], -1));
            const std::string inputKey = key(g);
            const bool exists = ports.contains(inputKey) && ports[inputKey].is_object();
            const bool onThisSwitch = exists && switchIdFrom(json::at(ports[inputKey], {"switchId"})) == s;
            const int d = g - o;
            int l = 1;
            if (exists && json::at(ports[inputKey], {"vlanId"}).is_number_integer()) {
                l = ports[inputKey]["vlanId"].get<int>();
            } else {
                if (onThisSwitch && withinV(d))
                    l = int(json::memberInt(V[d], "pvid", 1));
            }
            if (exists)
                ports[inputKey]["vlanId"] = l;
            if (onThisSwitch && withinV(d)) {
                setVlan(V[d], l);
                done.insert(g);
            }
            setVlan(V[e.local], l);
        }
        // Inputs not reached through an output keep their own VLAN.
        for (const Entry &e : entries) {
            const Json &port = ports[e.key];
            if (textOf(json::at(port, {"portType"})) != QLatin1String("Input") || done.contains(e.global) || !withinV(e.local))
                continue;
            int v = 1;
            if (json::at(port, {"vlanId"}).is_number_integer()) {
                v = port["vlanId"].get<int>();
            } else {
                v = int(json::memberInt(V[e.local], "pvid", 1));
                ports[e.key]["vlanId"] = v;
            }
            setVlan(V[e.local], v);
        }
        // Switch ports carry no video.
        for (const Entry &e : entries) {
            const QString type = textOf(json::at(ports[e.key], {"portType"}));
            if ((type == QLatin1String("Switch") || type == QLatin1String("Mgmt")) && withinV(e.local))
                setVlan(V[e.local], 1);
        }
    }
    if (!settings.contains("options") || !settings["options"].is_object())
        settings["options"] = Json::object();
    if (!settings["options"].contains("portConfig"))
        settings["options"]["portConfig"] = Json::object();
    Json &portConfig = settings["options"]["portConfig"];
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

void Device::updateLists()
{
    inputList.clear();
    outputList.clear();
    linkedPorts.clear();
    for (auto it = ports.begin(); it != ports.end(); ++it) {
        const QString type = json::has(it.value(), "portType") ? textOf(it.value()["portType"]) : QStringLiteral("Switch");
        if (type == QLatin1String("Input"))
            inputList.append(listEntry(it.key(), it.value()));
        else if (type == QLatin1String("Output"))
            outputList.append(listEntry(it.key(), it.value()));
        if (json::memberBool(it.value(), "linkup", false))
            linkedPorts.append(int(json::memberInt(it.value(), "portIndex")));
    }
    auto bySwitchThenPort = [](const Json &a, const Json &b) {
        const qint64 sa = json::memberInt(a, "switchId"), sb = json::memberInt(b, "switchId");
        return sa != sb ? sa < sb : json::memberInt(a, "portIndex") < json::memberInt(b, "portIndex");
    };
    std::stable_sort(inputList.begin(), inputList.end(), bySwitchThenPort);
    std::stable_sort(outputList.begin(), outputList.end(), bySwitchThenPort);
    show(derive());
}

QString Device::getPortName(const Json &port) const
{
    const QString name = textOf(json::at(port, {"descp"}));
    const std::optional<int> s = switchIdFrom(json::at(port, {"switchId"}));
    int n = json::has(port, "portIndex") ? int(json::toInt(port["portIndex"], -1)) : -1;
    n = (!s || n < 0) ? n + 1 : n + 1 - offsetOf(*s);
    const QString prefix = showsSwitchIds() && s ? QStringLiteral("S%1|").arg(*s) : QString();
    return prefix + (name.isEmpty() ? QStringLiteral("P%1").arg(n) : name);
}

QStringList Device::parseConnectedPorts(int portNumber) const
{
    const Json &p = json::at(ports, {key(portNumber)});
    const QString type = textOf(json::at(p, {"portType"}));
    QStringList names;
    if (type == QLatin1String("Input")) {
        for (auto it = ports.begin(); it != ports.end(); ++it) {
            const Json &port = it.value();
            if (textOf(json::at(port, {"portType"})) == QLatin1String("Output") && json::hasValue(port, "input")
                && json::toInt(port["input"], -1) == portNumber)
                names.append(getPortName(listEntry(it.key(), port)));
        }
    } else if (type == QLatin1String("Output") && json::hasValue(p, "input")) {
        const std::string inputKey = key(int(json::toInt(p["input"], -1)));
        if (ports.contains(inputKey))
            names.append(getPortName(ports[inputKey]));
    }
    return names;
}

MatrixState Device::derive() const
{
    MatrixState state;
    state.admin = true;
    const QSet<int> up(linkedPorts.begin(), linkedPorts.end());
    auto portOf = [&](const Json &entry, PortRole role) {
        MatrixPort port;
        port.role = role;
        port.port = int(json::memberInt(entry, "portIndex"));
        port.switchId = int(json::memberInt(entry, "switchId"));
        port.name = getPortName(entry);
        port.connected = parseConnectedPorts(port.port);
        port.feed = json::hasValue(entry, "input") ? int(json::toInt(entry["input"], -1)) : -1;
        port.shown = json::memberBool(entry, "show", true);
        port.link = up.contains(port.port) ? LinkState::Up : LinkState::Down;
        return port;
    };
    for (const Json &entry : inputList)
        state.inputs.append(portOf(entry, PortRole::Input));
    for (const Json &entry : outputList)
        state.outputs.append(portOf(entry, PortRole::Output));
    for (auto it = ports.begin(); it != ports.end(); ++it) {
        const QString type = textOf(json::at(it.value(), {"portType"}));
        const PortRole role = type == QLatin1String("Input")    ? PortRole::Input
                              : type == QLatin1String("Output") ? PortRole::Output
                                                                : PortRole::Management;
        state.ports.append(portOf(listEntry(it.key(), it.value()), role));
    }
    return state;
}

void Device::viewOptionsChanged()
{
    show(derive());
}

void Device::localChange()
{
    publishLocal(derive());
    bumpRefresh();
}

void Device::writeStateIntoRecord()
{
    item.portnamelist = jsonEncode(settings);
    item.modenamelist = jsonEncode(modes);
}

} // namespace kelzo::kv759
