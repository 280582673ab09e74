/*
 * Gives typed access to the JSON settings, the list of discovered units and the stored ports.
 * Reading methods turn JSON records into Unit, UnitGroup and ScanOptions values, which are copies:
 * changing them does not change the settings. Writing methods edit the JSON in place, and only
 * some of them announce the change, so callers of the others must do that where it matters.
 * Records may be incomplete or of the wrong type, so the readers skip them or fall back to
 * defaults.
 */
#include "core/devices/kv627/device.h"

#include "core/common/error_text.h"
#include "core/common/json_read.h"
#include "core/common/value_helpers.h"

#include <QDebug>

namespace kelzo::kv627 {

namespace {

// Only a JSON integer is accepted: "5" as text or 5.0 gives the fallback, as does a missing key.
int intOf(const Json &record, const char *key, int fallback)
{
    const auto found = record.find(key);
    return found != record.end() && found->is_number_integer() ? json::toInt32(*found, fallback) : fallback;
}

// Elements that are not integers are left out, so [1, "2", 4] becomes 1, 4 and positions can
// shift.
QList<int> intList(const Json &record, const char *key)
{
    QList<int> list;
    const auto found = record.find(key);
    if (found == record.end() || !found->is_array())
        return list;
    for (const Json &element : *found)
        if (element.is_number_integer())
            list << json::toInt32(element, 0);
    return list;
}

Unit unitOf(const Json &record)
{
    Unit unit;
    const UnitRef ref = Device::refOf(record);
    unit.type = ref.type;
    unit.id = ref.id;
    unit.ip = ref.ip;
    unit.name = jsonText(record, "name");
    unit.groupId = intOf(record, "groupId", -1);
    // Without a boolean in the record, `connected` keeps the default of Unit.
    if (const auto connected = record.find("connected"); connected != record.end() && connected->is_boolean())
        unit.connected = connected->get<bool>();
    unit.subnet = jsonText(record, "subnet");
    unit.gateway = jsonText(record, "gateway");
    unit.commandGroups = intList(record, "commandGroup");
    return unit;
}

// Skips entries that are not objects, so an index into the result need not match the JSON array;
// adoptDiscovered allows for this.
QList<Unit> unitsOf(const Json &list)
{
    QList<Unit> units;
    if (!list.is_array())
        return units;
    for (const Json &record : list)
        if (record.is_object())
            units << unitOf(record);
    return units;
}

// For writers: creates scanParams or replaces a value that is no object, so keys can be set
// directly. scanOptions is const and does its own lookup.
Json &scanOf(Json &settings)
{
    Json &scan = settings["scanParams"];
    if (!scan.is_object())
        scan = Json::object();
    return scan;
}

} // namespace

// Any type other than "tx" reads the receivers.
QList<Unit> Device::units(const QString &type) const
{
    const auto list = settings.find(type == QLatin1String("tx") ? "tx" : "rx");
    return list == settings.end() ? QList<Unit>() : unitsOf(*list);
}

std::optional<Unit> Device::unit(const UnitRef &ref) const
{
    // The cast is needed because unitFor is called on a non-const Device; the record is only read
    // here.
    const Json *record = const_cast<Device *>(this)->unitFor(ref);
    return record ? std::optional<Unit>(unitOf(*record)) : std::nullopt;
}

QList<UnitGroup> Device::groups() const
{
    QList<UnitGroup> list;
    const auto groups = settings.find("groups");
    if (groups == settings.end() || !groups->is_array())
        return list;
    for (const Json &record : *groups) {
        if (!record.is_object())
            continue;
        UnitGroup group;
        group.id = intOf(record, "id", 0);
        group.name = jsonText(record, "name");
        group.color = jsonText(record, "color");
        group.icon = jsonText(record, "icon");
        group.receivers = intList(record, "receivers");
        list << group;
    }
    return list;
}

QList<Unit> Device::discovered() const
{
    return unitsOf(discoveredUnits);
}

void Device::adoptDiscovered(int index)
{
    // `index` counts the units discovered() lists.
    size_t at = 0;
    // Counts objects only. With [A, 7, B] and index 1, A is number 0, the 7 is passed over and B
    // is number 1, so `at` stops at 2. Without a match it reaches the size, and the method returns
    // below.
    for (int seen = -1; at < discoveredUnits.size(); ++at)
        if (discoveredUnits[at].is_object() && ++seen == index)
            break;
    if (index < 0 || at >= discoveredUnits.size())
        return;
    // A copy, because the element is erased further down.
    const Json unit = discoveredUnits[at];
    const std::string type = jsonText(unit, "type").toStdString();
    if (settings.contains(type) && settings[type].is_array())
        settings[type].push_back(unit);
    discoveredUnits.erase(discoveredUnits.begin() + qsizetype(at));
    announce(DeviceChange::switches);
}

// Moves the transmitters and receivers into the settings, creating a missing list. Entries of
// another type are not moved and go when the list is emptied.
void Device::adoptAllDiscovered()
{
    for (const Json &unit : discoveredUnits) {
        const QString type = jsonText(unit, "type");
        if (type == QLatin1String("tx") || type == QLatin1String("rx")) {
            Json &list = settings[type.toStdString()];
            if (!list.is_array())
                list = Json::array();
            list.push_back(unit);
        }
    }
    discoveredUnits = Json::array();
    announce(DeviceChange::switches);
}

ScanOptions Device::scanOptions() const
{
    ScanOptions options;
    const auto scan = settings.find("scanParams");
    if (scan == settings.end() || !scan->is_object())
        return options;
    // Only the number 1 means on. A missing key gives null and counts as off, and so does a JSON
    // true.
    options.polling = scan->value("polling", Json()) == Json(1);
    options.discovery = scan->value("discovery", Json()) == Json(1);
    options.resumePolling = scan->value("resumePolling", Json()) == Json(1);
    if (const auto interval = scan->find("pollingInterval"); interval != scan->end() && interval->is_number_integer())
        options.pollingInterval = json::toInt32(*interval, 5);
    return options;
}

// Marks the units in both lists as connected whether polling goes on or off. Clearing
// resumePolling lets this choice replace a resume that handlePollingFault asked for.
void Device::setPolling(bool on)
{
    for (const char *list : {"rx", "tx"})
        if (settings.contains(list) && settings[list].is_array())
            for (Json &unit : settings[list])
                if (unit.is_object())
                    unit["connected"] = true;
    Json &scan = scanOf(settings);
    scan["polling"] = on ? 1 : 0;
    scan["resumePolling"] = 0;
}

void Device::setPollingInterval(int seconds)
{
    scanOf(settings)["pollingInterval"] = seconds;
}

// Earlier finds are dropped in both directions, so each change starts with an empty list.
void Device::setDiscovery(bool on)
{
    scanOf(settings)["discovery"] = on ? 1 : 0;
    discoveredUnits = Json::array();
    if (on)
        resetUdpDiscoveryWindow();
    announce(DeviceChange::status);
}

// Fills in missing keys only and leaves stored values as they are.
void Device::completeScanOptions()
{
    Json &scan = scanOf(settings);
    if (!scan.contains("pollingInterval"))
        scan["pollingInterval"] = 5;
    if (!scan.contains("polling"))
        scan["polling"] = 0;
}

void Device::resumePollingIfAsked()
{
    Json &scan = scanOf(settings);
    // Polling is switched on but the flag stays set; setPolling is what clears it.
    if (scan.value("resumePolling", Json()) == Json(1))
        scan["polling"] = 1;
}

QString Device::networkControlMode() const
{
    return jsonText(settings, "networkControlMode");
}

void Device::setNetworkControlMode(const QString &mode)
{
    settings["networkControlMode"] = mode;
}

QString Device::lastScreen() const
{
    return jsonText(settings, "lastScreen");
}

void Device::setLastScreen(const QString &screen)
{
    settings["lastScreen"] = screen;
}

// Replaces `ports` as a whole, without merging. Empty, unreadable or non-object data leaves the
// current ports in place, and a decoding error is only logged.
void Device::restoreStoredPorts()
{
    if (!item.portnamelist.isSet() || item.portnamelist.get().isEmpty())
        return;
    try {
        const Json stored = jsonDecode(item.portnamelist.get());
        if (stored.is_object() && !stored.empty())
            ports = stored;
    } catch (const std::exception &error) {
        qInfo().noquote() << QStringLiteral("KV627: stored ports unreadable: ") + errorText(error);
    }
}

TileTone Device::getListTileTone(const Unit &unit, const QString &pageType)
{
    const Json *record = unitFor(unit.ref());
    if (record)
        return getListTileTone(*record, pageType);
    // A unit that is not in the settings, such as one only discovered, gets a small record with
    // its identity and group, so both cases use the same rule for the tone.
    Json bare = {{"type", unit.type}, {"id", unit.id}, {"ip", unit.ip}, {"groupId", unit.groupId}};
    return getListTileTone(bare, pageType);
}

} // namespace kelzo::kv627
