/*
 * Builds the default settings map and carries the port map over into the pages kept for the
 * switches. parseSettings() does the main work in ordered passes: outputs, then inputs no output
 * has claimed, then switch ports, and last the PVIDs, which depend on the memberships written
 * before. linkedPortsNow() goes the other way and turns link flags on the panel pages into port
 * numbers that run across the switches. The remaining methods are small hooks that the base class
 * calls for addresses, defaults and page filling.
 */
#include "core/devices/kv758/device.h"

#include "core/common/json_read.h"
#include "core/common/value_helpers.h"
#include "core/devices/kv758/switch_pages.h"
#include "core/devices/switch_cgi/switch_cgi_session.h"

#include <QDebug>
#include <QSet>

namespace kelzo::kv758 {

namespace {

Json emptySettings()
{
    // Gives {"data": {"ports": []}}. The port, VLAN and membership lists are brought to size
    // later, in parseSettings().
    auto empty = [] { return Json{{"data", {{"ports", Json::array()}}}}; };
    Json settings = Json::object();
    settings[key(kMembershipPath)] = empty();
    settings[key(kPanelPath)] = empty();
    settings[key(kVlanPortPath)] = empty();
    settings[key(kPortPortPath)] = empty();
    settings[key(kAccountPath)] = vlanswitch::defaultSwitchAccounts();
    settings["options"] = Json{{"filterMode", "All"},
                               {"modeNames", Json::array({"Custom", "mode2", "mode3", "mode4"})},
                               {"privilege", "admin"},
                               {"currentMode", 0},
                               {"switches", Json::array()},
                               {"switchCount", 1}};
    return settings;
}

} // namespace

Device::Device(const FamilyServices &context)
    : SwitchMatrixDevice(context, {.model = QStringLiteral("KV-758"),
                                   .portsPerSwitch = kDefaultPortCount,
                                   .freshPrivilege = QStringLiteral("user"),
                                   .skippedSwitch = QStringLiteral("demo mode or invalid IP"),
                                   .routeWriteName = QStringLiteral("membership write"),
                                   .inputVlanKey = QStringLiteral("updatePortVlanMembership_"),
                                   .connectedNamesOnce = true})
{
    // Set here because a virtual call made while the base class is being constructed would not
    // reach defaultSettings() of this class.
    settings = emptySettings();
}

Device::~Device() = default;

Json Device::defaultSettings() const
{
    return emptySettings();
}

bool Device::sendsTo(const QString &address) const
{
    return !address.isEmpty() && !placeholder(address);
}

QString Device::switchAddress(const Json &entry) const
{
    return textOf(json::at(entry, {"ipaddr"}));
}

QString Device::recordAddress() const
{
    return item.ipaddr.isSet() ? item.ipaddr.get() : QString();
}

void Device::fillSwitchPages(Json &perSwitch, const Json &entry)
{
    // The membership page marks a switch as filled. With it present nothing is generated, so
    // stored pages are not overwritten by fresh ones.
    if (!perSwitch.empty() && perSwitch.contains(key(kMembershipPath)))
        return;
    const Json generated = generatedSwitchPages(portCountOf(entry));
    for (auto it = generated.begin(); it != generated.end(); ++it)
        perSwitch[it.key()] = it.value();
}

void Device::settingsRead()
{
    // The options must exist before the privilege is set. A privilege read from the record is
    // replaced by "admin".
    _ensureOptionsInitialized();
    settings["options"]["privilege"] = "admin";
}

Json &Device::_ensureEndpointPortsList(Json &switchSettings, const QString &endpoint)
{
    return vlanswitch::ensurePagePorts(switchSettings, key(endpoint));
}

// Takes the port map as the source and the pages as the target, with one exception: an input
// without a vlanId gets one from its stored membership, so this call can change the port map too.
// Call it after the port map has been edited, or the pages keep the earlier roles and VLANs.
void Device::parseSettings()
{
    for (const PortsOnPages &on : portsOnPages()) {
        Json &m = *on.pages;
        _ensureEndpointPortsList(m, kPortPortPath);
        _ensureEndpointPortsList(m, kVlanPortPath);
        _ensureEndpointPortsList(m, kMembershipPath);
        // P, V and M are references into the page map, so the writes below change the stored pages
        // directly. The three calls above make sure that the lists exist first.
        Json &P = m[key(kPortPortPath)]["data"]["ports"];
        Json &V = m[key(kVlanPortPath)]["data"]["ports"];
        Json &M = m[key(kMembershipPath)]["data"]["ports"];
        vlanswitch::padPagePorts(P, on.highest, vlanswitch::defaultPortSettings());
        vlanswitch::padPagePorts(V, on.highest, defaultVlanPort(kSwitchMode, 1));
        vlanswitch::padPagePorts(M, on.highest, defaultMembership());
        const int s = on.switchId;
        const int o = on.offset;
        using Entry = vlanswitch::PortOnSwitch;
        const QList<Entry> &entries = on.entries;
        auto withinM = [&M](int index) { return index >= 0 && index < int(M.size()); };
        // The caller checks the index and that the entry is an object. A membership that is not
        // text counts as "1UP".
        auto vlanOfM = [&M](int index) {
            const Json &admin = json::at(M[index], {"adminVlans"});
            return parseVlanString(admin.is_string() ? textOf(admin) : QStringLiteral("1UP")).vlanId;
        };
        // Global numbers of the inputs already written through an output. The input pass skips
        // them, so that it does not overwrite the VLAN agreed there.
        QSet<int> done;
        // Outputs: each takes the VLAN of its input, and the input keeps it.
        for (const Entry &e : entries) {
            const Json port = ports[e.key];
            if (!P[e.local].is_object())
                P[e.local] = vlanswitch::defaultPortSettings();
            P[e.local]["descp"] = json::hasValue(port, "descp") && port["descp"].is_string() ? port["descp"] : Json("");
            if (!V[e.local].is_object())
                V[e.local] = defaultVlanPort(kSwitchMode, 1);
            const QString type = normalisedType(textOf(json::at(port, {"portType"})));
            // A whole number in portMode wins over portType; the type decides only when there is
            // no such number.
            if (json::at(port, {"portMode"}).is_number_integer())
                V[e.local]["mode"] = port["portMode"];
            else
                V[e.local]["mode"] = type == QLatin1String("Input") ? kInputMode
                                     : type == QLatin1String("Output") ? kOutputMode : kSwitchMode;
            // Inputs and switch ports have their mode and name by now; their memberships follow in
            // the later passes.
            if (type != QLatin1String("Output"))
                continue;
            if (!M[e.local].is_object())
                M[e.local] = defaultMembership();
            if (!json::hasValue(port, "input")) {
                M[e.local]["adminVlans"] = "1UP";
                continue;
            }
            const int g = int(json::toInt(port["input"], -1));
            // The lambda offers the VLAN in the membership list for a local port, or nothing if
            // that port is outside the list or has no object entry.
            const vlanswitch::RoutedInput input = vlanswitch::routedInputOf(ports, g, s, o, [&](int d) -> std::optional<int> {
                return withinM(d) && M[d].is_object() ? std::optional<int>(vlanOfM(d)) : std::nullopt;
            });
            const int d = input.local;
            const std::string vlanText = formatVlanString(input.vlan).toStdString();
            // Only an input on this same switch is written here. For an input elsewhere the output
            // below still takes the VLAN, but the index d must not be used on this switch's list.
            if (input.onSwitch && withinM(d)) {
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
            // The VLAN comes from the port's vlanId, else from stored membership text that starts
            // with a digit, else it is 1.
            int v = 1;
            if (json::at(port, {"vlanId"}).is_number_integer()) {
                v = port["vlanId"].get<int>();
            } else {
                const QString stored = textOf(json::at(M[e.local], {"adminVlans"}));
                if (!stored.isEmpty() && stored.at(0).isDigit())
                    v = parseVlanString(stored).vlanId;
                // Kept in the port map, so the next run finds the number there and need not read
                // the membership text.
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
        // Must stay the last pass: the PVID is read back from adminVlans, which the passes above
        // may have changed. A port with an input's VLAN as membership thus gets the same number as
        // its PVID.
        for (const Entry &e : entries) {
            if (e.local < int(V.size()) && withinM(e.local) && M[e.local].is_object())
                V[e.local]["pvid"] = vlanOfM(e.local);
        }
    }
    // keepPortChoices() is handed the options entry, so a missing or null one becomes an object
    // first.
    if (!settings.contains("options") || settings["options"].is_null())
        settings["options"] = Json::object();
    vlanswitch::keepPortChoices(settings["options"], ports);
}

// Numbers start at 0 and run on from switch to switch. With two switches of 48 ports, a link at
// index 3 of the second one is reported as 48 + 3 = 51.
QList<int> Device::linkedPortsNow() const
{
    QList<int> linked;
    int offset = 0;
    for (const Json &entry : switches()) {
        const std::optional<int> id = switchIdFrom(json::at(entry, {"switchId"}));
        if (id && settings.contains(key(*id))) {
            const Json &links = json::arrayAt(settings[key(*id)], {key(kPanelPath), "data", "ports"});
            // Only a real boolean true counts as a link; the number 1 or the text "true" does not.
            for (int i = 0; i < int(links.size()); ++i)
                if (json::at(links[i], {"linkup"}) == Json(true))
                    linked.append(offset + i);
        }
        // Added even for a switch without an id or stored pages, otherwise the ports of the
        // switches after it would get numbers that are too low.
        offset += portCountOf(entry);
    }
    return linked;
}

} // namespace kelzo::kv758
