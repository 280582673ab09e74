#include "core/devices/kv758/device.h"

#include "core/common/json_read.h"
#include "core/common/value_helpers.h"
#include "core/devices/kv758/switch_pages.h"
#include "core/devices/switch_cgi/switch_cgi_session.h"

#include <QDebug>
#include <QMap>
#include <QSet>
#include <algorithm>

namespace kelzo::kv758 {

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
    settings[key(kMembershipPath)] = empty();
    settings[key(kPanelPath)] = empty();
    settings[key(kVlanPortPath)] = empty();
    settings[key(kPortPortPath)] = empty();
    settings[key(kAccountPath)] = defaultAccounts();
    settings["options"] = Json{{"filterMode", "All"},
                               {"modeNames", Json::array({"Custom", "mode2", "mode3", "mode4"})},
                               {"privilege", "admin"},
                               {"currentMode", 0},
                               {"switches", Json::array()},
                               {"switchCount", 1}};
    return settings;
}

// A port entry's list index for sorting: its own "portIndex", else its key.
Json listEntry(const std::string &key, const Json &port)
{
    bool ok = false;
    const int index = QString::fromStdString(key).toInt(&ok);
    Json entry = Json{{"portIndex", ok ? index : 0}};
    for (auto it = port.begin(); it != port.end(); ++it)
        entry[it.key()] = it.value();
    return entry;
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
    return address == kTestAddress && !transport().reachesIpv4(address);
}

bool Device::sendsTo(const QString &address) const
{
    return !address.isEmpty() && !placeholder(address);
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
    return switchOffset(switches(), switchId);
}

void Device::init()
{
    initialised = true;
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
                if (read.contains(key(json::at(entry, {"switchId"}).get<int>()))
                    && !read[key(json::at(entry, {"switchId"}).get<int>())].is_object())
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
                                   {"privilege", "user"},
                                   {"modeNames", Json::array({"mode1", "mode2", "mode3", "mode4"})},
                                   {"currentMode", 0}};
    }
    _ensureOptionsInitialized();
    Json &options = settings["options"];
    if (options["switches"].empty()) {
        options["switches"].push_back({{"switchId", 1}, {"ipaddr", address}, {"alias", ""}, {"model", "KV-758"},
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
        if (!perSwitch.empty() && perSwitch.contains(key(kMembershipPath)))
            continue;
        const Json generated = generatedSwitchPages(portCountOf(entry));
        for (auto it = generated.begin(); it != generated.end(); ++it)
            perSwitch[it.key()] = it.value();
    }
    ports = parsePorts(settings);
    parseSettings();
    settings["options"]["privilege"] = "admin";
    updateLists();
    setRefresh(0);
}

Json &Device::switchSettingsFor(std::optional<int> switchId)
{
    if (!switchId)
        return settings;
    const std::string k = key(*switchId);
    Json copy = settings.contains(k) && settings[k].is_object() ? settings[k] : Json::object();
    settings[k] = std::move(copy);
    return settings[k];
}

Json &Device::_ensureEndpointPortsList(Json &switchSettings, const QString &endpoint)
{
    const std::string k = key(endpoint);
    Json page = switchSettings.contains(k) && switchSettings[k].is_object() ? switchSettings[k] : Json::object();
    Json data = page.contains("data") && page["data"].is_object() ? page["data"] : Json::object();
    if (!data.contains("ports") || !data["ports"].is_array()) {
        const Json &was = data.contains("ports") ? data["ports"] : Json();
        modelLog(QStringLiteral("Coercing ") + endpoint + QStringLiteral(" ports from ")
                 + QString::fromUtf8(was.type_name()) + QStringLiteral(" to List"));
        data["ports"] = Json::array();
    }
    page["data"] = std::move(data);
    switchSettings[k] = std::move(page);
    return switchSettings[k]["data"]["ports"];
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
        _ensureEndpointPortsList(m, kPortPortPath);
        _ensureEndpointPortsList(m, kVlanPortPath);
        _ensureEndpointPortsList(m, kMembershipPath);
        Json &P = m[key(kPortPortPath)]["data"]["ports"];
        Json &V = m[key(kVlanPortPath)]["data"]["ports"];
        Json &M = m[key(kMembershipPath)]["data"]["ports"];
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
                P.push_back(defaultPortPort());
            while (int(V.size()) <= a)
                V.push_back(defaultVlanPort(kSwitchMode, 1));
            while (int(M.size()) <= a)
                M.push_back(defaultMembership());
        }
        auto withinM = [&M](int index) { return index >= 0 && index < int(M.size()); };
        auto vlanOfM = [&M](int index) {
            const Json &admin = json::at(M[index], {"adminVlans"});
            return parseVlanString(admin.is_string() ? textOf(admin) : QStringLiteral("1UP")).vlanId;
        };
        QSet<int> done;
        // Outputs: each takes the VLAN of its input, and the input keeps it.
        for (const Entry &e : entries) {
            const Json port = ports[e.key];
            if (!P[e.local].is_object())
                P[e.local] = defaultPortPort();
            P[e.local]["descp"] = json::hasValue(port, "descp") && port["descp"].is_string() ? port["descp"] : Json("");
            if (!V[e.local].is_object())
                V[e.local] = defaultVlanPort(kSwitchMode, 1);
            const QString type = normalisedType(textOf(json::at(port, {"portType"})));
            if (json::at(port, {"portMode"}).is_number_integer())
                V[e.local]["mode"] = port["portMode"];
            else
                V[e.local]["mode"] = type == QLatin1String("Input") ? kInputMode
                                     : type == QLatin1String("Output") ? kOutputMode : kSwitchMode;
            if (type != QLatin1String("Output"))
                continue;
            if (!M[e.local].is_object())
                M[e.local] = defaultMembership();
            if (!json::hasValue(port, "input")) {
                M[e.local]["adminVlans"] = "1UP";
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
                if (onThisSwitch && withinM(d) && M[d].is_object())
                    l = vlanOfM(d);
            }
            if (exists)
                ports[inputKey]["vlanId"] = l;
            const std::string vlanText = formatVlanString(l).toStdString();
            if (onThisSwitch && withinM(d)) {
                if (!M[d].is_object())
                    M[d] = defaultMembership(1, kInputMode);
                M[d]["adminVlans"] = vlanText;
                M[d]["operVlans"] = vlanText;
                done.insert(g);
            }
            M[e.local]["adminVlans"] = vlanText;
            M[e.local]["operVlans"] = vlanText;
        }
        // Inputs not seen through an output keep their own VLAN.
        for (const Entry &e : entries) {
            const Json &port = ports[e.key];
            if (normalisedType(textOf(json::at(port, {"portType"}))) != QLatin1String("Input") || done.contains(e.global)
                || !withinM(e.local))
                continue;
            if (!M[e.local].is_object())
                M[e.local] = defaultMembership(1, kInputMode);
            int v = 1;
            if (json::at(port, {"vlanId"}).is_number_integer()) {
                v = port["vlanId"].get<int>();
            } else {
                const QString stored = textOf(json::at(M[e.local], {"adminVlans"}));
                if (!stored.isEmpty() && stored.at(0).isDigit())
                    v = parseVlanString(stored).vlanId;
                ports[e.key]["vlanId"] = v;
            }
            const std::string vlanText = formatVlanString(v).toStdString();
            M[e.local]["adminVlans"] = vlanText;
            M[e.local]["operVlans"] = vlanText;
        }
        // Switch ports carry no video.
        for (const Entry &e : entries) {
            if (normalisedType(textOf(json::at(ports[e.key], {"portType"}))) != QLatin1String("Switch") || !withinM(e.local))
                continue;
            if (!M[e.local].is_object())
                M[e.local] = defaultMembership();
            M[e.local]["adminVlans"] = "1UP";
            M[e.local]["operVlans"] = "1UP";
        }
        for (const Entry &e : entries) {
            if (e.local < int(V.size()) && withinM(e.local) && M[e.local].is_object())
                V[e.local]["pvid"] = vlanOfM(e.local);
        }
    }
    if (!settings.contains("options") || settings["options"].is_null())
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
    auto listOf = [this](const char *type) {
        QList<Json> list;
        for (auto it = ports.begin(); it != ports.end(); ++it)
            if (textOf(json::at(it.value(), {"portType"})) == QLatin1String(type))
                list.append(listEntry(it.key(), it.value()));
        std::stable_sort(list.begin(), list.end(), [](const Json &a, const Json &b) {
            const qint64 sa = json::memberInt(a, "switchId"), sb = json::memberInt(b, "switchId");
            return sa != sb ? sa < sb : json::memberInt(a, "portIndex") < json::memberInt(b, "portIndex");
        });
        return list;
    };
    inputList = listOf("Input");
    outputList = listOf("Output");
    linkedPorts.clear();
    int offset = 0;
    for (const Json &entry : switches()) {
        const std::optional<int> id = switchIdFrom(json::at(entry, {"switchId"}));
        if (id && settings.contains(key(*id))) {
            const Json &links = json::arrayAt(settings[key(*id)], {key(kPanelPath), "data", "ports"});
            for (int i = 0; i < int(links.size()); ++i)
                if (json::at(links[i], {"linkup"}) == Json(true))
                    linkedPorts.append(offset + i);
        }
        offset += portCountOf(entry);
    }
    show(derive());
}

QString Device::getPortName(const Json &port) const
{
    const QString name = textOf(json::at(port, {"descp"}));
    const std::optional<int> s = switchIdFrom(json::at(port, {"switchId"}));
    int n = json::has(port, "portIndex") ? int(json::toInt(port["portIndex"], -1)) : -1;
    n = (!s || n < 0) ? n + 1 : n + 1 - offsetOf(*s);
    const bool showIds = json::memberBool(json::at(settings, {"options"}), "showSwitchId", false) && s;
    const QString prefix = showIds ? QStringLiteral("S%1|").arg(*s) : QString();
    return prefix + (name.isEmpty() ? QStringLiteral("P%1").arg(n) : name);
}

QString Device::parsePortMode(const Json &value) const
{
    if (value.is_number_integer()) {
        const std::string k = key(value.get<int>());
        const QString type = ports.contains(k) ? textOf(json::at(ports[k], {"portType"})) : QString();
        return type.isEmpty() ? QStringLiteral("Switch") : normalisedType(type);
    }
    if (value.is_object()) {
        if (json::has(value, "portType"))
            return normalisedType(textOf(value["portType"]));
        const QString modeType = textOf(json::at(value, {"modetype"}));
        if (modeType == QLatin1String("lang('hdmi','txtHdmiInput')"))
            return QStringLiteral("Input");
        if (modeType == QLatin1String("lang('hdmi','txtHdmiOutput')"))
            return QStringLiteral("Output");
    }
    return QStringLiteral("Switch");
}

QStringList Device::parseConnectedPorts(int portNumber) const
{
    const QString role = parsePortMode(Json(portNumber));
    QStringList names;
    if (role == QLatin1String("Output")) {
        const Json &output = json::at(ports, {key(portNumber)});
        if (json::hasValue(output, "input")) {
            const std::string inputKey = key(json::toInt(output["input"], -1));
            if (ports.contains(inputKey))
                names.append(getPortName(ports[inputKey]));
        }
    } else if (role == QLatin1String("Input")) {
        for (auto it = ports.begin(); it != ports.end(); ++it) {
            const Json &port = it.value();
            if (textOf(json::at(port, {"portType"})) == QLatin1String("Output") && json::hasValue(port, "input")
                && json::toInt(port["input"], -1) == portNumber) {
                const QString name = getPortName(port);
                if (!names.contains(name))
                    names.append(name);
            }
        }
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
        const QString type = normalisedType(textOf(json::at(it.value(), {"portType"})));
        state.ports.append(portOf(listEntry(it.key(), it.value()), type == QLatin1String("Input")    ? PortRole::Input
                                                                   : type == QLatin1String("Output") ? PortRole::Output
                                                                                                     : PortRole::Management));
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

} // namespace kelzo::kv758
