/*
 * Turns the port map into the pages that the settings keep for each switch, and supplies this
 * family's defaults to the shared matrix base. The core is parseSettings(), which writes names,
 * modes and VLANs from `ports` into the port configuration and VLAN port lists, so that an output
 * ends up in the VLAN of the input it shows. It works in memory only and sends nothing to a
 * switch. Callers such as setPortMode() change `ports` first and run it afterwards.
 */
#include "core/devices/kv759/device.h"

#include "core/common/json_read.h"
#include "core/common/value_helpers.h"
#include "core/devices/kinds/vlan_switch/vlan_text.h"
#include "core/devices/kv759/parser.h"

#include <QDebug>
#include <QSet>

namespace kelzo::kv759 {

using json::key;
using vlanswitch::formatVlanString;
using vlanswitch::switchIdFrom;

namespace {

// Each page starts with an empty "ports" array under "data", so code that walks the lists finds an
// array before the first read. The constructor and defaultSettings() share this, which keeps both
// shapes equal.
Json emptySettings()
{
    auto empty = [] { return Json{{"data", {{"ports", Json::array()}}}}; };
    Json settings = Json::object();
    settings[kVlanTableKey] = empty();
    settings[kPortConfigKey] = empty();
    settings[kVlanPortKey] = empty();
    settings[kPanelKey] = empty();
    settings[kAccountKey] = vlanswitch::defaultSwitchAccounts();
    settings["options"] = Json{{"filterMode", "All"},
                               {"modeNames", Json::array({"Custom", "mode2", "mode3", "mode4"})},
                               {"privilege", "admin"},
                               {"currentMode", 0},
                               {"switches", Json::array()},
                               {"switchCount", 1}};
    return settings;
}

// A value that is not text gives an empty string, so comparing it with a type name simply fails
// where get<std::string>() would throw.
QString textOf(const Json &value)
{
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}

// Writes VLAN `v` into a VLAN port entry: PVID, untagged list and text together.
void setVlan(Json &entry, int v)
{
    // Indexing a number, text or array by name throws in nlohmann::json, so such an entry is
    // replaced first. "operVlans" is left as it was; patchInputVlanInSettings() is the one that
    // sets it too.
    if (!entry.is_object())
        entry = Json::object();
    entry["pvid"] = v;
    entry["untaggedVlans"] = Json::array({v});
    entry["adminVlans"] = formatVlanString(v).toStdString();
}

// Stands in for ports the VLAN port list lacks: input mode in VLAN 1. For ports in the map
// parseSettings() then overwrites the mode, so the filler's mode lasts only where the map has no
// port.
Json fillerVlanPort()
{
    return vlanPortEntry(kInputMode, 1);
}

} // namespace

Device::Device(const FamilyServices &context)
    : SwitchMatrixDevice(context, {.model = QStringLiteral("KV-759"),
                                   .portsPerSwitch = kDefaultPortCount,
                                   .freshPrivilege = QStringLiteral("admin"),
                                   .skippedSwitch = QStringLiteral("no address or an invalid one"),
                                   .routeWriteName = QStringLiteral("VLAN write"),
                                   .inputVlanKey = QStringLiteral("updatePortVlanCfg_")})
{
    settings = emptySettings();
}

Device::~Device() = default;

Json Device::defaultSettings() const
{
    return emptySettings();
}

bool Device::sendsTo(const QString &address) const
{
    return !address.isEmpty() && transport().reachesIpv4(address);
}

QString Device::switchAddress(const Json &entry) const
{
    return _normalizeSwitchIp(json::at(entry, {"ipaddr"}));
}

// A VLAN table marks the switch as filled, and nothing is touched then. Otherwise generated pages
// replace what is there, except an existing port configuration page, which stays with the port
// names in it.
void Device::fillSwitchPages(Json &perSwitch, const Json &entry)
{
    if (!perSwitch.empty() && perSwitch.contains(kVlanTableKey))
        return;
    const Json generated = generatedSwitch(vlanswitch::storedPortCount(entry, kDefaultPortCount));
    for (auto it = generated.begin(); it != generated.end(); ++it)
        if (it.key() != kPortConfigKey || !perSwitch.contains(kPortConfigKey))
            perSwitch[it.key()] = it.value();
}

Json &Device::_ensureEndpointPortsList(Json &switchSettings, const std::string &endpoint)
{
    return vlanswitch::ensurePagePorts(switchSettings, endpoint);
}

// The order of the passes decides who wins. Outputs go first, because an output and the input it
// shows must share one VLAN; `done` then keeps the second pass from giving that input another. If
// output P12 shows P1 and the routed VLAN is 10, entries 11 and 0 both get PVID 10. Plain switch
// ports are put in VLAN 1 last.
void Device::parseSettings()
{
    for (const PortsOnPages &on : portsOnPages()) {
        Json &m = *on.pages;
        // Both lists first: adding one moves the other.
        _ensureEndpointPortsList(m, kPortConfigKey);
        _ensureEndpointPortsList(m, kVlanPortKey);
        Json &P = m[kPortConfigKey]["data"]["ports"];
        Json &V = m[kVlanPortKey]["data"]["ports"];
        vlanswitch::padPagePorts(P, on.highest, vlanswitch::defaultPortSettings());
        vlanswitch::padPagePorts(V, on.highest, fillerVlanPort());
        const int s = on.switchId;
        const int o = on.offset;
        using Entry = vlanswitch::PortOnSwitch;
        const QList<Entry> &entries = on.entries;
        auto withinV = [&V](int index) { return index >= 0 && index < int(V.size()); };
        QSet<int> done;
        // Outputs take the VLAN of their input, and the input keeps it.
        for (const Entry &e : entries) {
            const Json port = ports[e.key];
            if (!P[e.local].is_object())
                P[e.local] = vlanswitch::defaultPortSettings();
            // The port map is the source of names: a missing or non-text name there blanks the one
            // on the page.
            P[e.local]["descp"] = json::hasValue(port, "descp") && port["descp"].is_string() ? port["descp"] : Json("");
            if (!V[e.local].is_object())
                V[e.local] = fillerVlanPort();
            const QString type = textOf(json::at(port, {"portType"}));
            // An integer "portMode" wins over "portType". The type is only the fallback, and any
            // type other than "Input" or "Output" gives switch mode.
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
            // "input" is a port number across the whole matrix, hence the switch id and offset
            // passed along; a value that is no number becomes -1. The lambda offers the PVID on
            // this switch's page, and nothing for an index outside the list.
            const int g = int(json::toInt(port["input"], -1));
            const vlanswitch::RoutedInput input = vlanswitch::routedInputOf(ports, g, s, o, [&](int d) -> std::optional<int> {
                return withinV(d) ? std::optional<int>(int(json::memberInt(V[d], "pvid", 1))) : std::nullopt;
            });
            // Only an input on this same switch is written here. One on another switch still lends
            // its VLAN to the output, but its own entry waits for the round of its own switch.
            if (input.onSwitch && withinV(input.local)) {
                setVlan(V[input.local], input.vlan);
                done.insert(g);
            }
            setVlan(V[e.local], input.vlan);
        }
        // Inputs not reached through an output keep their own VLAN.
        for (const Entry &e : entries) {
            const Json &port = ports[e.key];
            if (textOf(json::at(port, {"portType"})) != QLatin1String("Input") || done.contains(e.global) || !withinV(e.local))
                continue;
            int v = 1;
            // A stored "vlanId" wins over the page. Without one the page's PVID, or 1, is used and
            // copied back into the port map: PVID 30 gives "vlanId" 30, so the two agree from then
            // on.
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
    vlanswitch::keepPortChoices(settings["options"], ports);
}

// A port without "linkup" counts as not linked. The result follows the order of the map's keys and
// holds each entry's "portIndex", not its key.
QList<int> Device::linkedPortsNow() const
{
    QList<int> linked;
    for (auto it = ports.begin(); it != ports.end(); ++it)
        if (json::memberBool(it.value(), "linkup", false))
            linked.append(int(json::memberInt(it.value(), "portIndex")));
    return linked;
}

} // namespace kelzo::kv759
