/*
 * Holds one JSON settings map with the switches' pages and the options, and derives the ports from
 * it. parsePorts() turns the settings into the port map, updateLists() turns the map into sorted
 * input and output rows, and derive() turns rows and map into the state handed to show(). Edits
 * travel the other way: a change in the port map reaches the pages through parseSettings() and the
 * record through writeStateIntoRecord(), in that order. Parsing the ports again before
 * parseSettings() has run drops the edit.
 */
#include "core/devices/kinds/vlan_switch/switch_matrix_device.h"

#include "core/common/json_read.h"
#include "core/common/value_helpers.h"
#include "core/devices/kinds/vlan_switch/remembered_port_choices.h"
#include "core/devices/framework/stored_json.h"

#include <QDebug>
#include <QSet>
#include <algorithm>

namespace kelzo::vlanswitch {

using json::key;

SwitchMatrixDevice::SwitchMatrixDevice(const FamilyServices &context, SwitchFamilyTraits traits)
    : SwitchListDevice(context), portsPerSwitch(traits.portsPerSwitch), m_queue(new CommandQueue(this)),
      m_traits(std::move(traits))
{
    pauseTimer = false;
    // With the default modeCount of 4 this makes mode1 to mode4, each with an empty data object;
    // readStoredFields() replaces the whole map when the record holds one.
    for (int n = 1; n <= modeCount; ++n)
        modes[key(n)] = {{"val", n}, {"name", "mode" + std::to_string(n)}, {"data", Json::object()}};
    m_lockable = switchMatrixLockables();
}

SwitchMatrixDevice::~SwitchMatrixDevice() = default;

bool SwitchMatrixDevice::placeholder(const QString &address) const
{
    // The test address is a placeholder only while the transport cannot reach it; where the
    // transport can, it is treated as an ordinary switch address.
    return address == kTestAddress && !transport().reachesIpv4(address);
}

QString SwitchMatrixDevice::recordAddress() const
{
    return item.ipaddr.isSet() ? item.ipaddr.get().trimmed() : QString();
}

void SwitchMatrixDevice::_ensureOptionsInitialized()
{
    ensureSwitchOptions(settings);
}

int SwitchMatrixDevice::offsetOf(int switchId) const
{
    return switchOffset(switches(), switchId, m_traits.portsPerSwitch);
}

void SwitchMatrixDevice::init()
{
    m_initialised = true;
    managementPortCount = 2;
    const QString address = item.ipaddr.isSet() ? item.ipaddr.get() : QString();
    const QString stored = item.portnamelist.isSet() ? item.portnamelist.get() : QString();
    // When no stored state is taken, the family's defaults come in and their options are then
    // replaced whole, so nothing defaultSettings() put under "options" survives.
    if (!takeStoredSwitchState(settings, stored)) {
        settings = defaultSettings();
        settings["options"] = Json{{"filterMode", "All"},
                                   {"privilege", m_traits.freshPrivilege.toStdString()},
                                   {"modeNames", Json::array({"mode1", "mode2", "mode3", "mode4"})},
                                   {"currentMode", 0}};
    }
    _ensureOptionsInitialized();
    Json &options = settings["options"];
    settleSwitchList(options, address, switchModel(), portsPerSwitch);
    // A copy, because the loop inserts keys into the settings that hold this list, and an
    // insertion may move the elements being iterated.
    const Json list = options["switches"];
    for (const Json &entry : list) {
        // The id is read unchecked, so every entry must carry a numeric switchId by this point.
        const std::string k = key(entry["switchId"].get<int>());
        if (!settings.contains(k))
            settings[k] = Json::object();
        fillSwitchPages(settings[k], entry);
    }
    // The pages must be filled before this, since the ports are read from them. Only then can
    // parseSettings() bring the pages into line with the map and updateLists() build the rows.
    ports = parsePorts(settings);
    parseSettings();
    settingsRead();
    updateLists();
    announceSwitchList();
}

Json &SwitchMatrixDevice::switchSettingsFor(std::optional<int> switchId)
{
    return switchSettingsOf(settings, switchId);
}

SwitchPortRow SwitchMatrixDevice::rowOf(const std::string &portKey, const Json &port) const
{
    const Json entry = portListEntry(portKey, port);
    SwitchPortRow row;
    row.key = portKey;
    row.port = int(json::memberInt(entry, "portIndex"));
    row.switchId = int(json::memberInt(entry, "switchId"));
    row.name = getPortName(entry);
    // An input that toInt() cannot read becomes -1, while an absent one leaves the field empty;
    // derive() gives both the feed -1.
    if (json::hasValue(entry, "input"))
        row.input = int(json::toInt(entry["input"], -1));
    row.shown = json::memberBool(entry, "show", true);
    return row;
}

void SwitchMatrixDevice::updateLists()
{
    inputList.clear();
    outputList.clear();
    // Both lists are built from nothing each time; a port that is neither Input nor Output lands
    // in neither and appears only in the state's full port list.
    for (auto it = ports.begin(); it != ports.end(); ++it) {
        const Json &type = json::at(it.value(), {"portType"});
        if (type == Json("Input"))
            inputList.append(rowOf(it.key(), it.value()));
        else if (type == Json("Output"))
            outputList.append(rowOf(it.key(), it.value()));
    }
    // Port 5 of switch 1 comes before port 30 of switch 2. The map's keys are strings, so its own
    // order need not be numeric.
    auto bySwitchThenPort = [](const SwitchPortRow &a, const SwitchPortRow &b) {
        return a.switchId != b.switchId ? a.switchId < b.switchId : a.port < b.port;
    };
    std::stable_sort(inputList.begin(), inputList.end(), bySwitchThenPort);
    std::stable_sort(outputList.begin(), outputList.end(), bySwitchThenPort);
    // Has to precede derive(), which sets each port's link state from linkedPorts.
    linkedPorts = linkedPortsNow();
    show(derive());
}

QString SwitchMatrixDevice::getPortName(const Json &port) const
{
    // The label depends on the switch list and the show-ids option too, so the names held in the
    // rows are out of date after either changes until updateLists() runs.
    return portLabel(port, switches(), m_traits.portsPerSwitch, showsSwitchIds());
}

QStringList SwitchMatrixDevice::parseConnectedPorts(int portNumber) const
{
    // A connection is stored on the output alone, as its "input". An input therefore scans the
    // whole map for outputs naming it, while an output looks up its one input; a port of another
    // type gets an empty list.
    const Json &p = json::at(ports, {key(portNumber)});
    const Json &type = json::at(p, {"portType"});
    QStringList names;
    if (type == Json("Input")) {
        for (auto it = ports.begin(); it != ports.end(); ++it) {
            const Json &port = it.value();
            if (json::at(port, {"portType"}) == Json("Output") && json::hasValue(port, "input")
                && json::toInt(port["input"], -1) == portNumber) {
                const QString name = getPortName(portListEntry(it.key(), port));
                // Two outputs both labelled "Lobby" give one name when connectedNamesOnce is set
                // and two when it is not.
                if (!m_traits.connectedNamesOnce || !names.contains(name))
                    names.append(name);
            }
        }
    } else if (type == Json("Output") && json::hasValue(p, "input")) {
        const std::string inputKey = key(int(json::toInt(p["input"], -1)));
        // An output may name an input the map no longer has; it then shows no connection.
        if (ports.contains(inputKey))
            names.append(getPortName(ports[inputKey]));
    }
    return names;
}

MatrixState SwitchMatrixDevice::derive() const
{
    MatrixState state;
    state.admin = true;
    const QSet<int> up(linkedPorts.begin(), linkedPorts.end());
    auto portOf = [&](const SwitchPortRow &row, PortRole role) {
        MatrixPort port;
        port.role = role;
        port.port = row.port;
        port.switchId = row.switchId;
        port.name = row.name;
        port.connected = parseConnectedPorts(row.port);
        port.feed = row.input.value_or(-1);
        port.shown = row.shown;
        port.link = up.contains(row.port) ? LinkState::up : LinkState::down;
        return port;
    };
    for (const SwitchPortRow &row : inputList)
        state.inputs.append(portOf(row, PortRole::input));
    for (const SwitchPortRow &row : outputList)
        state.outputs.append(portOf(row, PortRole::output));
    // Every entry of the map goes in here, so an input is both in state.inputs and in state.ports.
    // The order is the map's, not the sorted one of the rows.
    for (auto it = ports.begin(); it != ports.end(); ++it) {
        const Json &type = json::at(it.value(), {"portType"});
        const PortRole role = type == Json("Input")    ? PortRole::input
                              : type == Json("Output") ? PortRole::output
                                                       : PortRole::management;
        state.ports.append(portOf(rowOf(it.key(), it.value()), role));
    }
    return state;
}

QList<SwitchSpan> SwitchMatrixDevice::rebuildPortMap(const Json &source, const RememberedPortChoices &remembered,
                                                     const std::function<int(const Json &, const Json &)> &countOf,
                                                     bool pagesAreMaps,
                                                     const std::function<PagePort(const Json &, int)> &read)
{
    // The old map is gone from here on, so `remembered` must have taken the user's choices from it
    // before this call.
    ports = Json::object();
    const Json &portConfig = json::at(source, {"options", "portConfig"});
    const QList<SwitchSpan> spans = switchSpans(source, settings, countOf, pagesAreMaps);
    for (const SwitchSpan &span : spans) {
        const Json &pages = source[span.key];
        for (int i = 0; i < span.count; ++i) {
            // For a switch whose span starts at 24, page index 3 becomes global port 27, which is
            // also its key in the map.
            const int g = span.offset + i;
            const std::string portKey = key(g);
            const PagePort described = read(pages, i);
            Json port = Json{{"portIndex", g},
                             {"portType", described.type.toStdString()},
                             {"portMode", described.mode},
                             {"descp", described.descp},
                             {"switchId", span.switchId}};
            remembered.restoreInto(port, portKey, portConfig);
            // Set after the restore, so the VLAN read from the pages wins over a restored one.
            // Only inputs get the field here.
            if (described.type == QLatin1String("Input"))
                port["vlanId"] = described.vlan;
            ports[portKey] = std::move(port);
        }
    }
    return spans;
}

QList<SwitchMatrixDevice::PortsOnPages> SwitchMatrixDevice::portsOnPages()
{
    QList<PortsOnPages> found;
    for (const auto &[s, group] : portsBySwitch(ports)) {
        if (!settings.contains(key(s))) {
            qInfo().noquote() << QStringLiteral("Switch %1 not found in settings").arg(s);
            continue;
        }
        PortsOnPages on;
        on.switchId = s;
        on.offset = offsetOf(s);
        // Points into the settings, so the result is good only until keys are added to or removed
        // from them.
        on.pages = &switchSettingsFor(s);
        on.entries = portsOnSwitch(ports, group, on.offset);
        on.highest = highestLocal(on.entries);
        found.append(std::move(on));
    }
    return found;
}

void SwitchMatrixDevice::writeStateIntoRecord()
{
    // The port map itself is not stored. What was changed only there reaches the record if
    // parseSettings() has copied it into the pages first.
    item.portnamelist = jsonEncode(settings);
    item.modenamelist = jsonEncode(modes);
}

void SwitchMatrixDevice::readStoredFields(StoredFields changed)
{
    // Text that is not taken leaves the port map and the lists as they are. Taken text replaces
    // the pages, so the map must be parsed again to match.
    if (changed.portnamelist && takeStoredSwitchState(settings, item.portnamelist.get())) {
        ports = parsePorts(settings);
        updateLists();
    }
    // Only a JSON object replaces the modes; anything else keeps the present ones.
    if (changed.modenamelist)
        if (const std::optional<Json> stored = storedJson(item.modenamelist, [](const QString &) {}); stored && stored->is_object())
            modes = *stored;
    if (changed.portnamelist || changed.modenamelist)
        localChange();
}

QList<SwitchEntry> SwitchMatrixDevice::switchEntries() const
{
    return switchEntriesFromJson(switches(), m_traits.portsPerSwitch);
}

void SwitchMatrixDevice::applySwitchEntries(const QList<SwitchEntry> &entries)
{
    replaceSwitchList(settings, entries);
    // Global numbers follow from the list, so removing a switch shifts the ports of those after
    // it: with 24 ports each, dropping the first lowers the second's numbers by 24. The map must
    // therefore be parsed again before the rows are built.
    ports = parsePorts(settings);
    updateLists();
    writeStateIntoRecord();
    localChange();
}

bool SwitchMatrixDevice::hasSwitchAddress() const
{
    const Json &list = switches();
    // One address that may be sent to is enough; an empty list gives false.
    return std::any_of(list.begin(), list.end(), [this](const Json &entry) { return sendsTo(switchAddress(entry)); });
}

bool SwitchMatrixDevice::showsSwitchIds() const
{
    return json::memberBool(json::at(settings, {"options"}), "showSwitchId", false);
}

void SwitchMatrixDevice::setShowSwitchIds(bool shown)
{
    _ensureOptionsInitialized();
    settings["options"]["showSwitchId"] = shown;
    // The names in the rows carry the switch id, so they are rebuilt before the option goes into
    // the record.
    updateLists();
    writeStateIntoRecord();
}

QList<PortEntry> SwitchMatrixDevice::filterablePorts(PortSide side) const
{
    // A switch matrix has no scenes or video walls to filter.
    if (side != PortSide::inputs && side != PortSide::outputs)
        return {};
    QList<PortEntry> entries;
    for (const SwitchPortRow &row : side == PortSide::inputs ? inputList : outputList)
        entries.append(PortEntry{QString::fromStdString(row.key), row.name, row.shown});
    return entries;
}

void SwitchMatrixDevice::setPortShown(PortSide side, const QString &portKey, bool shown)
{
    // Changes the port map only. Until keepPortFilter() runs, parsing the ports from the settings
    // again, as applySwitchEntries() does, loses the flag.
    if (setPortShownIn(ports, side, portKey, shown))
        updateLists();
}

void SwitchMatrixDevice::keepPortFilter()
{
    // Copies the flags from the map into the pages first, because the record is encoded from the
    // pages.
    parseSettings();
    writeStateIntoRecord();
}

void SwitchMatrixDevice::patchPortEntry(const QString &portKey, const Json &changes)
{
    // The namespace is spelled out because the plain name would find this member instead of the
    // free function. Neither the pages nor the rows are updated here.
    vlanswitch::patchPortEntry(ports, portKey.toStdString(), changes);
}

} // namespace kelzo::vlanswitch
