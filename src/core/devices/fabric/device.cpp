/*
 * Keeps the matrix state in three JSON maps: settings with the switch list and one block per
 * switch id, ports with the numbered views, and modes with the presets. init loads them from the
 * record, completes the switch list, gives the listed switches their blocks and then runs
 * parsePorts and derive, which turn blocks into views and views into the typed state.
 * parseSettings carries edited views the other way, back into the blocks. login stands apart: it
 * only finds out whether the switch can be reached.
 */
#include "core/devices/fabric/device.h"

#include "core/common/ipv4_text.h"
#include "core/common/json_read.h"
#include "core/common/lan_socket.h"
#include "core/common/value_helpers.h"
#include "core/devices/fabric/family.h"
#include "core/devices/fabric/parser.h"
#include "core/devices/fabric/switch_blocks.h"
#include "core/devices/fabric/switch_models.h"
#include "core/devices/framework/device_endpoint.h"
#include "core/net/reachability.h"

#include <QDebug>
#include <QPointer>
#include <algorithm>

namespace kelzo::fabric {

namespace {

// The switches' CGI answers on the web port.
const QList<quint16> kCgiPort{80};

void deviceLog(const QString &line)
{
    qInfo().noquote() << line;
}

// An unset field reads as empty text, so callers need only one test for "nothing stored".
QString fieldText(const RequiredField<QString> &field)
{
    return field.isSet() ? field.get() : QString();
}

// A stored list's JSON; nothing for an empty or "null" text, or one that does
// not decode (logged).
std::optional<Json> storedJson(const RequiredField<QString> &field, const char *name)
{
    const QString text = fieldText(field);
    if (text.isEmpty() || text == QLatin1String("null"))
        return std::nullopt;
    try {
        return jsonDecode(text);
    } catch (const std::exception &error) {
        deviceLog(QStringLiteral("initSettings (%1): ").arg(QLatin1String(name)) + QString::fromUtf8(error.what()));
        return std::nullopt;
    }
}

QString silentSwitch(const QString &address)
{
    return QStringLiteral("The switch at %1 did not answer. Check its address and that it is connected to this network.")
        .arg(address);
}

// A switch given by name whose address could not be found or reached: what
// happened, never that it did not answer when no address was found.
QString unfoundSwitch(const LanAddress &found, const QString &address)
{
    const QString said = peerFailureText(found.failure, QStringLiteral("The switch at ") + address, address, address);
    // With no wording for the failure, the general "did not answer" message is used; otherwise the
    // reason, if there is one, follows in brackets.
    if (said.isEmpty())
        return silentSwitch(address);
    return said + (found.why.isEmpty() ? QString() : QStringLiteral(" (") + found.why + QLatin1Char(')'));
}

// Keys run from "1" to count. For 9 with values, the entries carry "val" 1 to 9 and are named
// "Preset1" to "Preset8" and then "Current"; without values, the last is "Preset9" and there is no
// "val".
Json numberedPresets(int count, bool withValues)
{
    Json presets = Json::object();
    for (int n = 1; n <= count; ++n) {
        const std::string name = withValues && n == count ? "Current" : "Preset" + std::to_string(n);
        Json preset = withValues ? Json{{"val", n}} : Json::object();
        preset["name"] = name;
        preset["data"] = Json::object();
        presets[std::to_string(n)] = std::move(preset);
    }
    return presets;
}

// The block's key "1" has to agree with the switchId in the list, since blocks are looked up by
// that id. The demo address marks the entry as not yet set, and init replaces it with the record's
// address.
Json defaultSettings()
{
    Json options = Json{{"showAll", false},
                        {"filterMode", "All"},
                        {"filterInputs", Json::array()},
                        {"filterOutputs", Json::array()},
                        {"filterSwitch", Json::array()},
                        {"filterTrunk", Json::array()},
                        {"privilege", "user"},
                        {"switchCount", 1}};
    options["switches"] = Json::array({Json{{"switchId", 1},
                                             {"ipaddr", kDemoAddress.toStdString()},
                                             {"alias", "Switch1"},
                                             {"model", "KV-NQVR24P"},
                                             {"kvId", "736"},
                                             {"portCount", 28}}});
    Json settings = Json::object();
    settings["options"] = std::move(options);
    settings["1"] = placeholderSwitchBlock();
    return settings;
}

} // namespace

// These defaults stand until init reads the record, and any part the record lacks or cannot supply
// keeps them. presetCount is virtual, but a call from the constructor reaches this class's
// version, not one from a derived class.
Device::Device(const FamilyServices &services) : SwitchListDevice(services)
{
    pauseTimer = false;
    settings = defaultSettings();
    modes = numberedPresets(presetCount(), true);
    ports = Json{{"inputs", Json::object()}, {"outputs", Json::object()}, {"switch", Json::object()}};
}

Device::~Device() = default;

QString Device::recordAddress() const
{
    return fieldText(item.ipaddr);
}

bool Device::reachesSwitch(const QString &address) const
{
    const std::optional<DeviceEndpoint> endpoint = DeviceEndpoint::parse(address);
    // Comparing the parsed host with the whole text rejects anything more than a bare host:
    // "host:80" parses to "host", which differs from what was given.
    return endpoint && endpoint->host == address && transport().reachesIpv4(address);
}

// A text that is missing, unreadable or of the wrong shape leaves the current map in place. The
// exception is an empty or "null" preset text, which gives presets without values.
void Device::readRecord()
{
    // Both views must be present. A settings map in the older layout has no "inputs", so it is
    // passed over here and left to _migratePersistedLists.
    if (const std::optional<Json> stored = storedJson(item.portnamelist, "portnamelist");
        stored && stored->is_object() && stored->contains("inputs") && stored->contains("outputs"))
        ports = *stored;
    const QString presets = fieldText(item.modenamelist);
    if (presets.isEmpty() || presets == QLatin1String("null"))
        modes = numberedPresets(presetCount(), false);
    else if (const std::optional<Json> stored = storedJson(item.modenamelist, "modenamelist"))
        modes = *stored;
    // The reverse test: a map holding port views is not taken for settings.
    if (const std::optional<Json> stored = storedJson(item.savemodelist, "savemodelist");
        stored && stored->is_object() && !stored->contains("inputs") && !stored->contains("outputs"))
        settings = *stored;
}

// Moves a settings map from portnamelist to savemodelist, recognised by "options" without
// "inputs". It acts only while savemodelist is empty, so newer settings are not overwritten and a
// second call does nothing. The fields change only after the text has decoded; a failure leaves
// the record as it was.
void Device::_migratePersistedLists()
{
    const QString older = fieldText(item.portnamelist);
    if (!fieldText(item.savemodelist).isEmpty() || older.isEmpty())
        return;
    try {
        const Json read = jsonDecode(older);
        if (!read.is_object() || !read.contains("options") || read.contains("inputs"))
            return;
        settings = read;
        item.savemodelist = older;
        item.portnamelist = QString();
    } catch (const std::exception &error) {
        deviceLog(QStringLiteral("_migratePersistedLists: ") + QString::fromUtf8(error.what()));
    }
}

void Device::init()
{
    m_initialised = true;
    readRecord();
    _migratePersistedLists();
    const QString address = recordAddress();
    Json list = switches();
    // Only the primary switch is completed from the record; other entries keep what the list says.
    if (const std::optional<qsizetype> primary = primarySwitch(list)) {
        Json &entry = list[size_t(*primary)];
        // With no saved settings, the model in the list is just the constructor's default, so the
        // record's kvId decides. A saved list keeps its own model if it names one.
        if (fieldText(item.savemodelist).isEmpty() || !entry.contains("model"))
            entry["model"] = defaultModelForKvId(fieldText(item.kvId)).toStdString();
        const QString ip = textOrNumber(json::at(entry, {"ipaddr"}));
        if (ip.isEmpty() || ip == kDemoAddress)
            entry["ipaddr"] = address.toStdString();
        // Name, kvId and port count are all taken from one resolved model, so they cannot disagree
        // whatever the list held.
        const FabricSwitchModel &model = resolveFabricSwitchModel(textOrNumber(entry["model"]));
        entry["model"] = model.model.toStdString();
        entry["kvId"] = model.kvId.toStdString();
        entry["portCount"] = model.portCount;
        // list is a copy, so the completed entry has to be put back before the steps below that
        // work on settings.
        settings["options"]["switches"] = list;
    }
    struct Listed
    {
        QString address;
        int portCount;
        int id;
    };
    QList<Listed> listed;
    for (const Json &entry : std::as_const(list)) {
        const std::optional<int> id = asInt(json::at(entry, {"switchId"}));
        // Without a readable id there is no key to keep a block under, so the entry gets none.
        if (!id)
            continue;
        const Json &ip = json::at(entry, {"ipaddr"});
        listed.append({ip.is_null() ? address : textOrNumber(ip), entryPortCount(entry), *id});
    }
    for (const Listed &l : std::as_const(listed)) {
        const std::string key = std::to_string(l.id);
        // The placeholder a new device starts with is no switch's answer.
        const Json *records = settings.contains(key) ? portListOf(settings[key]) : nullptr;
        // For a 28-port switch, a block of 24 records is dropped here. ensureSwitchSettings would
        // otherwise keep it for a reachable switch, because it compares sizes only for
        // placeholders.
        if (records && records->size() == 24 && l.portCount != 24)
            settings.erase(key);
        ensureSwitchSettings(l.address, l.portCount, l.id);
    }
    // The order matters: the views are built from the blocks made above, and derive reads only the
    // views.
    parsePorts(settings);
    show(derive());
    announceSwitchList();
}

// Reachability is tested first, so an address the transport answers for is treated as a real
// switch even on a demo device. The other conditions count only when it is not reached.
bool Device::isPlaceholderSwitch(const QString &ip) const
{
    return !reachesSwitch(ip) && (ip.isEmpty() || ip == kDemoAddress || item.isDemo());
}

void Device::ensureSwitchSettings(const QString &ip, int portCount, int switchId)
{
    const std::string key = std::to_string(switchId);
    const bool placeholder = isPlaceholderSwitch(ip);
    // Ports made up for a switch that is only mistyped would look like its own.
    if (!placeholder && !reachesSwitch(ip)) {
        // This replaces an existing block too, so ports stored under this id do not stay on show
        // for an unusable address.
        settings[key] = emptySwitchBlock();
        return;
    }
    // A reachable switch keeps its stored ports whatever their number, while a placeholder's are
    // generated again if, say, 24 are stored and 28 are wanted. A block without a port list falls
    // through and is replaced.
    if (const Json *records = settings.contains(key) ? portListOf(settings[key]) : nullptr) {
        if (placeholder && int(records->size()) != portCount)
            settings[key] = buildDemoSwitchSettings(portCount, switchId);
        return;
    }
    settings[key] = placeholder ? buildDemoSwitchSettings(portCount, switchId) : emptySwitchBlock();
}

// The record is taken by value, so it stays valid while the coroutine is suspended. On failure,
// loginFailure holds the text for the user.
QCoro::Task<ConnResult> Device::login(DeviceItem record)
{
    const QString address = fieldText(record.ipaddr);
    // An address the transport answers for that no network has is the demo's: nothing to ping.
    if (reachesSwitch(address) && !isDeviceIpv4(address))
        co_return ConnResult::success;
    // The device can be destroyed during either wait below, so self is checked after each one
    // before a member is touched.
    QPointer<Device> self(this);
    try {
        // A switch given by name is tried at the first of its addresses that takes a connection.
        QString dialled = address.trimmed();
        // An address already in numeric form skips the lookup and is pinged directly.
        if (!dialled.isEmpty() && !isAddressLiteral(dialled)) {
            const LanAddress found
                = co_await findLanAddress(dialled, kCgiPort.first(), std::chrono::milliseconds(kDefaultProbeTimeout_ms));
            if (!self)
                co_return ConnResult::failed;
            if (!found.found()) {
                loginFailure = unfoundSwitch(found, address);
                co_return ConnResult::failed;
            }
            // From here on the found address is used, while messages keep the name as it was
            // entered.
            dialled = found.address.toString();
        }
        const bool answered = co_await pingDevice(dialled, kCgiPort);
        // Success also clears the text left by an earlier failed attempt. If the device is gone,
        // the result is still returned but nothing is stored.
        if (self)
            loginFailure = answered ? QString() : silentSwitch(address);
        co_return answered ? ConnResult::success : ConnResult::failed;
    } catch (const std::exception &error) {
        // Only the free log function is called here, since the exception may arrive after the
        // device has been destroyed.
        deviceLog(QStringLiteral("login: ") + QString::fromUtf8(error.what()));
        co_return ConnResult::exception;
    }
}

// When given the device's own settings, portViews works on that map directly and whatever it
// changes there stays. Any other map is copied first, so the caller's is left alone. The previous
// ports are passed along in both cases.
Json Device::parsePorts(const Json &from)
{
    Json views;
    if (&from == &settings) {
        views = portViews(settings, ports);
    } else {
        Json copy = from;
        views = portViews(copy, ports);
    }
    if (!ports.is_object())
        ports = Json::object();
    // Members are replaced one view at a time, so other keys in ports survive.
    for (auto it = views.begin(); it != views.end(); ++it)
        ports[it.key()] = std::move(it.value());
    return ports;
}

// The opposite direction to parsePorts: entries edited in ports go back into the switches' blocks.
// The typed state is not rebuilt here.
void Device::parseSettings()
{
    writeViewsIntoSettings(settings, ports);
}

QStringList Device::parseConnectedPorts(const Json &entry) const
{
    return connectedPorts(entry, ports);
}

// Builds the state from ports in three steps whose order matters: inputs first, then outputs with
// the input each one shows, then the inputs' lists of outputs. The full port list comes last and
// does not depend on the routing.
MatrixState Device::derive() const
{
    MatrixState state;
    // The switches take changes from anyone who reaches them.
    state.admin = true;
    // numberKey picks the numbering: inputIndex and outputIndex run across the switches,
    // portNumber is the port on its own switch. Missing numbers become 0, and an entry without a
    // name is called after its port, such as "P5".
    auto portOf = [this](const Json &entry, PortRole role, const char *numberKey) {
        MatrixPort port;
        port.role = role;
        port.port = asInt(json::at(entry, {numberKey})).value_or(0);
        port.switchId = asInt(json::at(entry, {"switchId"})).value_or(0);
        if (role == PortRole::input || role == PortRole::output)
            port.name = portLabel(entry, role == PortRole::input);
        else
            port.name = textOrNumber(json::at(entry, {"portAlias"}));
        if (port.name.isEmpty())
            port.name = QStringLiteral("P%1").arg(asInt(json::at(entry, {"portNumber"})).value_or(0));
        port.connected = parseConnectedPorts(entry);
        // Only an explicit false hides a port; an entry without "show" is shown.
        port.shown = json::at(entry, {"show"}) != Json(false);
        return port;
    };
    for (const Json &entry : json::at(ports, {"inputs"}))
        if (entry.is_object())
            state.inputs.append(portOf(entry, PortRole::input, "inputIndex"));
    // An output shows the input routedInputIndex picks (its own switch's
    // first); the names on both sides follow that choice.
    for (const Json &entry : json::at(ports, {"outputs"})) {
        if (!entry.is_object())
            continue;
        MatrixPort output = portOf(entry, PortRole::output, "outputIndex");
        // A feed of -1 means that no input is shown. With feed 3, the output's connected list is
        // just the name of input 3, replacing the names portOf filled in.
        output.feed = routedInputIndex(entry).value_or(-1);
        output.connected.clear();
        for (const MatrixPort &input : std::as_const(state.inputs))
            if (input.port == output.feed)
                output.connected = QStringList{input.name};
        state.outputs.append(output);
    }
    // This has to wait until every output has its feed. If shown outputs 1 and 4 both have feed 3,
    // input 3 lists both names; hidden outputs are left out.
    for (MatrixPort &input : state.inputs) {
        input.connected.clear();
        for (const MatrixPort &output : std::as_const(state.outputs))
            if (output.shown && output.feed == input.port)
                input.connected << output.name;
    }
    // Here ports are numbered by portNumber, and connected keeps the names from
    // parseConnectedPorts, not the routing worked out above.
    const std::pair<const char *, PortRole> views[] = {{"inputs", PortRole::input},
                                                       {"outputs", PortRole::output},
                                                       {"switch", PortRole::management},
                                                       {"trunk", PortRole::trunk}};
    for (const auto &[view, role] : views)
        for (const Json &entry : json::at(ports, {view}))
            if (entry.is_object())
                state.ports.append(portOf(entry, role, "portNumber"));
    // Port numbers repeat from switch to switch, so the switch id is compared first: port 24 of
    // switch 1 comes before port 1 of switch 2. The stable sort leaves entries with equal numbers
    // in view order.
    std::stable_sort(state.ports.begin(), state.ports.end(), [](const MatrixPort &a, const MatrixPort &b) {
        return a.switchId != b.switchId ? a.switchId < b.switchId : a.port < b.port;
    });
    return state;
}

} // namespace kelzo::fabric
