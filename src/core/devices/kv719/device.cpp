/*
 * Loads a matrix record and turns its stored JSON into the lists and typed state that the pages
 * show. `settings` holds the options, the streams and, under each switch number, the pages that
 * switch answered with; `ports` is the port map derived from it. Data flows from `settings` to
 * `ports`, through updateLists() into the sorted input and output lists, and through
 * fillTypedLists() into the state given to show(). A change to the port map therefore needs
 * updateLists(), while a change to options or links needs just fillTypedLists(). Switch "1" is the
 * primary one, from which the active mode is read.
 */
#include "core/devices/kv719/device.h"

#include "core/common/detach.h"
#include "core/devices/kv719/family.h"
#include "core/data/device_data.h"
#include "core/services/http/http_service.h"

#include "core/common/value_helpers.h"
#include "core/devices/kv719/device_log.h"
#include "core/devices/kv719/route_lists.h"
#include "core/devices/kv719/switch_cgi.h"
#include "core/devices/switch_cgi/switch_cgi_session.h"
#include "platform/kelzo_exception.h"

#include <algorithm>

namespace kelzo::kv719 {

namespace {

Json defaultPresetEntries()
{
    Json list = Json::array();
    for (int n = 1; n <= 9; ++n)
        list.push_back({{"val", n}, {"name", n == 9 ? "Current" : "Preset" + std::to_string(n)}});
    return list;
}

Json switchEntry(const QString &ip, int ports)
{
    return {{"switchId", 1}, {"ipaddr", ip}, {"alias", "Switch1"}, {"model", "KV-719"}, {"portCount", ports}};
}

// `switchCount` repeats the length of `switches`, so code that replaces the list must write both,
// as applySwitchEntries() does.
Json defaultOptions(const QString &ip, int ports)
{
    return {{"showAll", false},
            {"filterMode", "All"},
            {"filterInputs", Json::array()},
            {"filterOutputs", Json::array()},
            {"filterSwitch", Json::array()},
            {"privilege", "user"},
            {"switchCount", 1},
            {"switches", Json::array({switchEntry(ip, ports)})}};
}

// Port numbers start at 0, so a role is recognised by a number being present, not by its being
// non-zero. A null counts as absent.
bool hasNumber(const Json &record, const char *name)
{
    return json::has(record, name) && !record.at(name).is_null();
}

} // namespace

Device::Device(const FamilyServices &context) : MatrixDevice(context)
{
    pauseTimer = false;
    // Gives the keys that readers look up a value before init() has read the record, which is why
    // the address and the port count are fixed here.
    settings = {{"options", defaultOptions(kDemoAddress, 24)}};
    Json primary = Json::object();
    primary[json::key(kVlanPath)] = {{"data",
                                {{"mode", 1},
                                 {"activemode", 1},
                                 {"inputs", Json::array()},
                                 {"outputs", Json::array()},
                                 {"presets", defaultPresetEntries()}}}};
    primary[json::key(kPortPath)] = {{"data", {{"ports", Json::array()}}}};
    primary[json::key(kPanelPath)] = {{"data", {{"ports", Json::array()}}}};
    for (int n = 1; n <= 9; ++n)
        primary[json::key(presetPath(n))] = Json::object();
    primary[json::key(kAccountPath)] = Json::object();
    settings["1"] = std::move(primary);
    settings["streams"] = Json::object();

    modes = Json::object();
    for (int n = 1; n <= 9; ++n)
        modes[json::key(n)] = {{"val", n}, {"name", n == 9 ? "Current" : "Preset" + std::to_string(n)}, {"data", Json::object()}};
    // Keyed from "1", whereas a parsed map starts at "0". init() looks for "0", so this initial
    // map does not pass for a parsed one.
    ports = Json::object();
    for (int n = 1; n <= 24; ++n)
        ports[json::key(n)] = Json::object();
}

Device::~Device() = default;

bool Device::isProcessing() const
{
    // One busy session is enough; with no sessions yet the answer is false.
    return std::any_of(m_sessions.begin(), m_sessions.end(), [](const SwitchCgiSession *s) { return s->postingState(); });
}

QString Device::recordAddress() const
{
    return item.ipaddr.isSet() ? item.ipaddr.get() : QString();
}

QString Device::recordUser() const
{
    return item.username.value_or(QString());
}

QString Device::recordPassword() const
{
    return item.password.value_or(QString());
}

bool Device::placeholder(const QString &ip) const
{
    return ip == kDemoAddress && !transport().reachesIpv4(ip);
}

bool Device::listed(const QString &ip) const
{
    return !ip.isEmpty() && !placeholder(ip);
}

Json Device::switches() const
{
    // Returns a copy, so editing the result does not change `settings`.
    return json::arrayAt(settings, {"options", "switches"});
}

// Uses `portCount`, which init() must have set before. Replaces `settings` as a whole, so nothing
// of a half-finished load stays behind.
void Device::fillDefaultSettings()
{
    Json options = defaultOptions(recordAddress(), portCount);
    Json names = Json::array();
    for (int n = 1; n <= 8; ++n)
        names.push_back("Preset" + std::to_string(n));
    // Has to stay last: fillTypedLists() leaves the final name out of the presets it offers.
    names.push_back("Current");
    options["modeNames"] = names;

    Json primary = newSwitchPages(portCount);

    settings = Json::object();
    settings["options"] = std::move(options);
    settings["streams"] = Json::object();
    settings["1"] = std::move(primary);
}

void Device::init()
{
    // Comes first because the default settings and the migrated switch entry are both built with
    // this count.
    portCount = item.kvId.get() == kKind ? 24 : 48;

    try {
        const QString saved = item.savemodelist.get();
        const QString legacy = item.portnamelist.get();
        // `portnamelist` has had two uses: the whole settings in the old format, and the port map
        // now. It is read as old settings only when `savemodelist` is empty.
        if (saved.isEmpty() && !legacy.isEmpty()) {
            kvLog(QStringLiteral("Migrating KV-719 from old portnamelist format to standard format"));
            const Json old = jsonDecode(legacy);
            if (!old.is_object())
                throw KelzoException(QStringLiteral("Stored settings are not a map"));
            // A "1" key means the settings are already sorted by switch number; a VLAN page at the
            // top level means they describe a single switch and must be moved under "1".
            if (old.contains("1")) {
                settings = old;
            } else if (old.contains(json::key(kVlanPath))) {
                kvLog(QStringLiteral("Converting legacy KV719 settings to multi-switch format"));
                Json primary = Json::object();
                // A page the old settings lack is stored as null, so each polled path has a key.
                for (const QString &path : pollPaths())
                    primary[json::key(path)] = old.contains(json::key(path)) ? old.at(json::key(path)) : Json(nullptr);
                settings["1"] = std::move(primary);
                if (old.contains("options"))
                    settings["options"] = old.at("options");
                else
                    settings["options"].erase("switches"); // the placeholder's demo entry would never be polled
                if (old.contains("streams"))
                    settings["streams"] = old.at("streams");
                // Also true after the erase above. The list then gets one entry with the record's
                // own address and port count, and the input, output and switch filters start
                // empty.
                if (!json::has(settings["options"], "switches")) {
                    settings["options"]["switches"] = Json::array({switchEntry(recordAddress(), portCount)});
                    settings["options"]["switchCount"] = 1;
                    settings["options"]["filterInputs"] = Json::array();
                    settings["options"]["filterOutputs"] = Json::array();
                    settings["options"]["filterSwitch"] = Json::array();
                }
            } else {
                settings = old;
            }
            item.savemodelist = jsonEncode(settings);
            // Cleared so that the port map read further down does not take the old settings for
            // ports.
            item.portnamelist = QString();
        } else if (saved.isEmpty()) {
            // Thrown to reach the handler below, so an empty record and an unreadable one both end
            // with the default settings.
            throw KelzoException(QStringLiteral("No saved settings found"));
        } else {
            const Json decoded = jsonDecode(saved);
            if (!decoded.is_object())
                throw KelzoException(QStringLiteral("Stored settings are not a map"));
            settings = decoded;
        }
    } catch (const std::exception &error) {
        kvLog(QStringLiteral("Settings initialization error: ") + QString::fromUtf8(error.what()));
        fillDefaultSettings();
    }

    // Read again from the record, not taken from `legacy`, because the migration may have just
    // emptied it. A stored map is used as it is; otherwise the map is derived from the settings.
    const QString storedPorts = item.portnamelist.get();
    if (!storedPorts.isEmpty()) {
        try {
            const Json decoded = jsonDecode(storedPorts);
            if (!decoded.is_object())
                throw KelzoException(QStringLiteral("Stored ports are not a map"));
            ports = decoded;
            kvLog(QStringLiteral("KV719: Loaded ports from portnamelist with %1 entries").arg(ports.size()));
        } catch (const std::exception &error) {
            kvLog(QStringLiteral("KV719: Error loading ports from portnamelist: ") + QString::fromUtf8(error.what()));
            parsePorts(settings);
        }
    } else {
        parsePorts(settings);
    }

    // Port numbering over all switches starts at 0, so a map without "0" holds no first port and
    // counts as unusable.
    if (!ports.is_object() || ports.empty() || !ports.contains("0")) {
        // Nothing usable from the switches' replies: take the stored presets.
        const QString storedModes = item.modenamelist.isSet() ? item.modenamelist.get() : QString();
        if (!storedModes.isEmpty()) {
            try {
                const Json decoded = jsonDecode(storedModes);
                // Anything but an object is passed over, which leaves the modes as they were.
                if (decoded.is_object())
                    modes = decoded;
            } catch (const std::exception &error) {
                kvLog(QStringLiteral("jsonDecode(device.item.modenamelist) error: ") + QString::fromUtf8(error.what()));
            }
        }
    }

    // Not waited for, so the lists built below can still show the privilege stored earlier.
    detach(updateUserOperationMode(settings), QStringLiteral("KV719: reading the operation mode"));
    MatrixViewOptions options = viewOptions();
    // Restored before updateLists(), because the filter decides which management ports are marked
    // as shown.
    options.statusFilter = statusFilterOf(json::memberText(json::at(settings, {"options"}), "filterMode"));
    setViewOptions(options);
    updateLists();
    kvLog(QStringLiteral("KV719: Device initialization complete, ports count: %1, inputList count: %2, outputList count: %3")
              .arg(ports.size())
              .arg(inputList.size())
              .arg(outputList.size()));
}

void Device::readStoredFields(StoredFields changed)
{
    // Runs first so that the lists are built from the maps as the base class leaves them.
    DeviceObject::readStoredFields(changed);
    if (changed)
        updateLists();
}

void Device::updateLists()
{
    inputList.clear();
    outputList.clear();
    if (ports.is_object()) {
        // A record with both numbers goes into both lists, and one with neither goes into none;
        // such a port appears only among the typed state's `ports`.
        for (auto it = ports.begin(); it != ports.end(); ++it) {
            if (hasNumber(it.value(), "inPort"))
                inputList.append(it.value());
            if (hasNumber(it.value(), "outPort"))
                outputList.append(it.value());
        }
    }
    // Orders by switch first and port second, so port 23 of switch 1 comes before port 0 of switch
    // 2. The map's own order will not do, since its keys are text.
    const auto order = [](const char *portKey) {
        return [portKey](const Json &a, const Json &b) {
            const qint64 sa = json::memberInt(a, "switchId"), sb = json::memberInt(b, "switchId");
            if (sa != sb)
                return sa < sb;
            return json::memberInt(a, portKey) < json::memberInt(b, portKey);
        };
    };
    std::stable_sort(inputList.begin(), inputList.end(), order("inPort"));
    std::stable_sort(outputList.begin(), outputList.end(), order("outPort"));
    fillTypedLists();
}

// Builds two views of the same records. `inputs` and `outputs` follow the sorted lists and carry
// the record's own inPort or outPort, while `ports` runs over the map's keys from 0 to portCount -
// 1. The link state is filled in for `ports` only.
void Device::fillTypedLists()
{
    const auto typed = [this](const QList<Json> &list, PortRole role) {
        const char *portKey = role == PortRole::input ? "inPort" : "outPort";
        PortList typedList;
        typedList.reserve(list.size());
        for (const Json &record : list) {
            MatrixPort port;
            port.role = role;
            port.port = int(json::memberInt(record, portKey));
            port.switchId = int(json::memberInt(record, "switchId"));
            port.name = getPortName(record);
            port.connected = parseConnectedPorts(record);
            if (role == PortRole::output && json::hasValue(record, "input"))
                port.feed = int(json::memberInt(record, "input"));
            // Hidden only when "show" is exactly false; a record without the field is shown.
            port.shown = !(json::at(record, {"show"}) == Json(false));
            typedList.append(port);
        }
        return typedList;
    };
    MatrixState state;
    state.inputs = typed(inputList, PortRole::input);
    state.outputs = typed(outputList, PortRole::output);
    // Every port of the matrix by its number, those without a record as management ports.
    const QList<LinkState> links = linkStates();
    const bool mgmtFilter = viewOptions().statusFilter == PortRole::management;
    const bool showAll = json::at(settings, {"options", "showAll"}) == Json(true);
    for (int i = 0; i < portCount; ++i) {
        const Json &record = json::at(ports, {json::key(i)});
        MatrixPort port;
        port.port = i;
        const QString role = parsePortMode(record);
        port.role = role == QLatin1String("Input")    ? PortRole::input
                    : role == QLatin1String("Output") ? PortRole::output
                                                      : PortRole::management;
        port.switchId = int(json::memberInt(record, "switchId"));
        port.name = getPortName(record);
        port.connected = parseConnectedPorts(record);
        if (json::hasValue(record, "input"))
            port.feed = int(json::memberInt(record, "input"));
        // A port beyond the reported links is unknown, which is not up. With the management filter
        // on and "show all" off, such a management port is hidden.
        port.link = i < links.size() ? links.at(i) : LinkState::unknown;
        port.shown = !(json::at(record, {"show"}) == Json(false));
        // Listed alone, management ports are those in use (or every one with "show all").
        if (mgmtFilter && port.role == PortRole::management && !showAll && port.link != LinkState::up)
            port.shown = false;
        state.ports.append(port);
    }

    // The last name belongs to the working state of the switch, not to a preset one can recall.
    // Presets are recalled on the primary switch: a matrix of several switches offers none.
    const Json names = singleSwitch() ? json::arrayAt(settings, {"options", "modeNames"}) : Json::array();
    // Comparing i + 1 avoids subtracting from the size of an empty list. Nine names give presets 1
    // to 8; one name or none gives no presets.
    for (qsizetype i = 0; i + 1 < qsizetype(names.size()); ++i) {
        const Json &name = names[size_t(i)];
        // A name that is not text still takes its place with an empty name, so the presets after
        // it keep their numbers.
        state.presets.presets.append({int(i + 1), name.is_string() ? QString::fromStdString(name.get<std::string>()) : QString()});
    }
    state.presets.active = activeMode();
    state.admin = json::memberText(json::at(settings, {"options"}), "privilege") == QLatin1String("admin");
    show(std::move(state));
}

QList<LinkState> Device::linkStates() const
{
    QList<LinkState> links;
    // Joins the links of the switches in list order: when the first switch reports 24 ports, the
    // first port of the second lands at index 24.
    for (const Json &entry : switches()) {
        const Json &stored = json::at(settings, {json::key(int(json::memberInt(entry, "switchId")))});
        for (const Json &link : json::arrayAt(stored, {json::key(kPanelPath), "data", "ports"})) {
            const Json &up = json::at(link, {"linkup"});
            // An entry without a true or false value is kept as unknown, since leaving it out
            // would shift each later port by one.
            links << (up.is_boolean() ? (up.get<bool>() ? LinkState::up : LinkState::down) : LinkState::unknown);
        }
    }
    return links;
}

void Device::viewOptionsChanged()
{
    // Kept as text in the settings, from which init() restores the filter. The port map is not
    // affected, so only the typed state is built again.
    settings["options"]["filterMode"] = statusFilterText(viewOptions().statusFilter).toStdString();
    fillTypedLists();
}

bool Device::singleSwitch() const
{
    // A missing list has size 0 and so counts as a single switch.
    return json::arrayAt(settings, {"options", "switches"}).size() < 2;
}

QList<vlanswitch::SwitchEntry> Device::switchEntries() const
{
    return vlanswitch::switchEntriesFromJson(switches(), 24);
}

void Device::applySwitchEntries(const QList<vlanswitch::SwitchEntry> &entries)
{
    // An entry without a number adds nothing here, so it keeps no stored pages alive.
    QList<int> numbers;
    for (const vlanswitch::SwitchEntry &entry : entries)
        if (entry.switchId)
            numbers << *entry.switchId;
    settings["options"]["switches"] = vlanswitch::switchEntriesToJson(entries);
    settings["options"]["switchCount"] = int(entries.size());
    // Collected first and erased afterwards, because erasing inside the loop would invalidate its
    // iterator. "options" and "streams" are not numbers and stay. With "1", "2" and "3" stored and
    // a new list naming 1 and 3, only "2" goes.
    std::vector<std::string> stale;
    for (auto it = settings.begin(); it != settings.end(); ++it) {
        bool isNumber = false;
        const int n = QString::fromStdString(it.key()).toInt(&isNumber);
        if (isNumber && !numbers.contains(n))
            stale.push_back(it.key());
    }
    for (const std::string &k : stale)
        settings.erase(k);
    fillTypedLists();
    announce(DeviceChange::switches);
}

bool Device::hasSwitchAddress() const
{
    // Held in a local because switches() returns a new copy on each call, and both iterators must
    // come from the same one.
    const Json list = switches();
    return std::any_of(list.begin(), list.end(), [this](const Json &entry) { return listed(json::memberText(entry, "ipaddr")); });
}

QString Device::streamAddress(int inPort) const
{
    // The key uses the input's number from 0, so the first input is looked up as "input_0".
    const Json &value = json::at(settings, {"streams", "input_" + std::to_string(inPort)});
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}

int Device::activeMode() const
{
    // Falls back to mode 1 as long as the primary switch has no stored VLAN data.
    return int(json::memberInt(json::at(settings, {"1", json::key(kVlanPath), "data"}), "activemode", 1));
}

// Prefers the switch's own name for the port and otherwise builds one from its number, counted
// from 1. An unnamed record with inPort 4 on switch 2 becomes "S2|P5" in a matrix of two switches
// and "P5" when there is one.
QString Device::getPortName(const Json &port) const
{
    qint64 n = 1;
    if (hasNumber(port, "inPort"))
        n = json::memberInt(port, "inPort") + 1;
    else if (hasNumber(port, "outPort"))
        n = json::memberInt(port, "outPort") + 1;
    const QString name = json::memberText(port, "descp");
    // The type is checked as well, so a description that is not text gives way to the built name.
    if (!name.isEmpty() && json::at(port, {"descp"}).is_string())
        return name;
    const Json &list = json::arrayAt(settings, {"options", "switches"});
    // Options without a switch list count as one switch, which keeps the short form of the name.
    const qsizetype switchTotal = json::has(json::at(settings, {"options"}), "switches") ? list.size() : 1;
    if (switchTotal > 1 && hasNumber(port, "switchId"))
        return QStringLiteral("S%1|P%2").arg(json::memberInt(port, "switchId")).arg(n);
    return QStringLiteral("P%1").arg(n);
}

// Turns the role text of the switch into the fixed words that fillTypedLists() compares with.
// Missing or unrecognised text means management.
QString Device::parsePortMode(const Json &port)
{
    const QString role = json::memberText(port, "modetype");
    if (role == kInputRole)
        return QStringLiteral("Input");
    if (role == kOutputRole)
        return QStringLiteral("Output");
    return QStringLiteral("Mgmt");
}

Json Device::getPrimarySwitchData() const
{
    const Json &primary = json::at(settings, {"1"});
    // Always an object, so callers can look up pages without testing for null first. It is a copy;
    // changes must go to `settings`.
    return primary.is_object() ? primary : Json::object();
}

int Device::switchPortCount(int switchId) const
{
    const Json &reported = json::arrayAt(settings, {json::key(switchId), json::key(kPortPath), "data", "ports"});
    // An empty port list means the switch has not reported yet, so the count comes from its entry
    // in the switch list, and is 24 if that gives none.
    if (!reported.empty())
        return int(reported.size());
    for (const Json &entry : switches()) {
        if (json::memberInt(entry, "switchId") == switchId)
            return int(json::memberInt(entry, "portCount", 24));
    }
    return 24;
}

// Calls for one address share one session, so what a login set up there serves the requests that
// follow.
SwitchCgiSession *Device::sessionFor(const QString &ip)
{
    // A reference to the map's own slot: a new address gets a null pointer there, and the
    // assignment below fills it. The device is the session's parent and deletes it.
    SwitchCgiSession *&session = m_sessions[ip];
    if (!session) {
        session = new SwitchCgiSession(transport(), {.sessionCheck = kVlanPath}, this);
        session->setAddress(ip);
    }
    return session;
}

// Returns at once. Each call takes its own hold on polling and gives it back when its timer fires.
void Device::delayRefresh(int ms)
{
    // The poll waits for the switches to settle, then reads them again.
    auto hold = std::make_shared<PollHold>(holdPolling());
    // The lambda shares ownership of the hold, which must outlast this function. With `this` as
    // the context object, the lambda does not run once the device is destroyed.
    QTimer::singleShot(ms, this, [this, hold] {
        hold->release();
        kvLog(QStringLiteral("delayRefresh timer fired"));
        // Works from the settings already in memory, so the pages are refreshed without waiting
        // for the next poll.
        fillTypedLists();
    });
}

} // namespace kelzo::kv719
