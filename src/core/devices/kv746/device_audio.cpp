/*
 * Reads and edits the port map and options held as JSON, and sends volume and mix changes to the
 * matrix. Readers build a fresh AudioPort, PortGroup or AudioOptions on each call, so changing a
 * returned value does not change the object; the setters write into the JSON itself. setLevel and
 * setMixLevel change only the state here, sendLevel only sends, and setMixed does both, putting
 * the state back when the send fails. Ports are keyed by their number from 1 as text, while
 * positions in the volume, level and route lists count from 0.
 */
#include "core/devices/kv746/device.h"

#include "core/devices/kv746/commands.h"

#include <QDebug>
#include <QPointer>
#include <algorithm>

namespace kelzo::kv746 {

namespace {

const char *sideKey(AudioSide side)
{
    return side == AudioSide::inputs ? "inputs" : "outputs";
}

// Gives the stored object at ports[side]["number"], or null when a layer is missing or is not an
// object. Each key is tested before it is indexed, because indexing a mutable Json object with an
// absent key would insert it. The pointer leads into `ports` itself: look it up again after a
// co_await or once the map has been replaced.
Json *entryOf(Json &ports, const char *side, int number)
{
    const std::string key = std::to_string(number);
    if (!ports.is_object() || !ports.contains(side) || !ports[side].is_object() || !ports[side].contains(key)
        || !ports[side][key].is_object())
        return nullptr;
    return &ports[side][key];
}

const Json *entryOf(const Json &ports, const char *side, int number)
{
    // The cast lets both forms share one set of checks; the mutable form indexes only keys it has
    // found, so nothing is inserted here.
    return entryOf(const_cast<Json &>(ports), side, number);
}

// The whole numbers of a list; other elements read as 0, as the matrix's levels do.
QList<int> levelList(const Json &entry, const char *key)
{
    QList<int> list;
    const auto found = entry.find(key);
    if (found == entry.end() || !found->is_array())
        return list;
    // An unusable element keeps its place as 0, so later levels stay at their index: [5, "x", 7]
    // gives 5, 0, 7.
    for (const Json &element : *found)
        list << (element.is_number_integer() ? element.get<int>() : 0);
    return list;
}

// The whole numbers of a list, others left out.
QList<int> indexList(const Json &entry, const char *key)
{
    QList<int> list;
    const auto found = entry.find(key);
    if (found == entry.end() || !found->is_array())
        return list;
    // These elements are port indexes, where a 0 would mean the first port, so an unusable one is
    // dropped instead of zeroed.
    for (const Json &element : *found)
        if (element.is_number_integer())
            list << element.get<int>();
    return list;
}

AudioPort portOf(int number, const Json &entry)
{
    AudioPort port;
    port.number = number;
    port.name = jsonText(entry, "name");
    // Only a stored false hides a port; a missing flag, null or text leaves it shown.
    port.shown = !(entry.contains("show") && entry["show"] == Json(false));
    port.volumes = levelList(entry, "vol");
    // An output's entry lists its inputs under "in", an input's entry its outputs under "out";
    // whether "in" is there decides which is read.
    port.routes = indexList(entry, entry.contains("in") ? "in" : "out");
    port.mixLevels = levelList(entry, "routingVol");
    return port;
}

// The port numbers of a group's list, as text or numbers; others (and -1) are left out.
QList<int> groupPorts(const Json &group, const char *key)
{
    QList<int> numbers;
    const auto found = group.find(key);
    if (found == group.end() || !found->is_array())
        return numbers;
    for (const Json &element : *found) {
        // Text is taken as it is and other values in their JSON form, so "3" and 3 both give 3,
        // while 2.5 becomes "2.5", fails toInt and is left out.
        const QString text = element.is_string() ? element.get<QString>() : QString::fromStdString(element.dump());
        bool ok = false;
        const int number = text.toInt(&ok);
        if (ok && number != -1)
            numbers << number;
    }
    return numbers;
}

PortGroup groupOf(const Json &record)
{
    PortGroup group;
    group.name = jsonText(record, "name");
    // The id is kept both as text and, where it reads as a whole number, as a number. A stored "7"
    // gives id 7 with textId set, so setGroups can write it back as text; "abc" gives only idText
    // and leaves id empty.
    if (const auto id = record.find("id"); id != record.end() && !id->is_null()) {
        group.textId = id->is_string();
        group.idText = group.textId ? id->get<QString>() : QString::fromStdString(id->dump());
        if (id->is_number_integer()) {
            group.id = id->get<int>();
        } else if (group.textId) {
            bool ok = false;
            const int value = group.idText.toInt(&ok);
            if (ok)
                group.id = value;
        }
    }
    group.inputs = groupPorts(record, "inputs");
    group.outputs = groupPorts(record, "outputs");
    return group;
}

Json numberList(const QList<int> &numbers)
{
    Json list = Json::array();
    for (const int number : numbers)
        list.push_back(number);
    return list;
}

// Gives the nested options object for writing, creating it first where needed. Anything stored in
// its place that is not an object is replaced.
Json &optionsOf(Json &settings)
{
    if (!settings.is_object())
        settings = Json::object();
    if (!settings.contains("settings") || !settings["settings"].is_object())
        settings["settings"] = Json::object();
    return settings["settings"];
}

} // namespace

QList<AudioPort> Device::audioPorts(AudioSide side) const
{
    QList<AudioPort> list;
    const char *key = sideKey(side);
    if (!ports.is_object() || !ports.contains(key) || !ports[key].is_object())
        return list;
    for (const auto &[name, entry] : ports[key].items()) {
        // Keys that do not read as whole numbers are skipped, as are entries that are not objects.
        bool ok = false;
        const int number = QString::fromStdString(name).toInt(&ok);
        if (ok && entry.is_object())
            list << portOf(number, entry);
    }
    return list;
}

std::optional<AudioPort> Device::audioPort(AudioSide side, int number) const
{
    const Json *entry = entryOf(ports, sideKey(side), number);
    return entry ? std::optional<AudioPort>(portOf(number, *entry)) : std::nullopt;
}

QList<int> Device::shownPorts(AudioSide side) const
{
    QList<int> numbers;
    for (const AudioPort &port : audioPorts(side))
        if (port.shown)
            numbers << port.number;
    return numbers;
}

int Device::level(AudioSide side, int index) const
{
    const std::optional<AudioPort> port = audioPort(side, index + 1);
    // A port's volume sits at the port's own index in its own list: index 3 looks up port "4" and
    // reads element 3 of its volumes.
    return port && index >= 0 && index < port->volumes.size() ? port->volumes.at(index) : 0;
}

void Device::setLevel(AudioSide side, int index, int level)
{
    Json *port = entryOf(ports, sideKey(side), index + 1);
    if (!port || index < 0)
        return;
    const size_t length = size_t(side == AudioSide::inputs ? outputCount() : inputCount());
    // A missing or too short list is replaced whole by zeros, and the values it held are not
    // carried over. The new length is at least index + 1, so the write below stays in range.
    if (!port->contains("vol") || !(*port)["vol"].is_array() || (*port)["vol"].size() <= size_t(index))
        (*port)["vol"] = Json(std::vector<int>(std::max(length, size_t(index) + 1), 0));
    (*port)["vol"][size_t(index)] = level;
}

QCoro::Task<std::optional<QString>> Device::sendLevel(AudioSide side, int index, int level)
{
    const QString kind = QString::fromLatin1(sideKey(side));
    const Json &channels = ioTables[sideKey(side)];
    if (index < 0 || !channels.is_array() || size_t(index) >= channels.size() || !channels[size_t(index)].is_number_integer()) {
        qInfo().noquote() << QStringLiteral("Error: Invalid index for ioTables lookup.");
        co_return std::nullopt;
    }
    // The matrix is addressed by device channel, not by port: with outputs listed as 100 to 115,
    // output index 2 sends channel 102.
    const int channel = channels[size_t(index)].get<int>();
    // Volumes use the "tcp" syntax whatever command set the options name.
    const QString command =
        generateCommand({kind, QString::number(channel), QString::number(level)}, QStringLiteral("set_volume"), QStringLiteral("tcp"));
    qInfo().noquote() << kind + QLatin1Char(' ') + QString::number(index) + QStringLiteral(" vol: ") + command;
    const std::optional<QString> problem = co_await sendCommand(command);
    if (problem) {
        qInfo().noquote() << QStringLiteral("set_volume error: ") + *problem;
        qInfo().noquote() << QStringLiteral("set_volume: tried to send: ") + command;
    }
    co_return problem;
}

int Device::mixLevel(int output, int input) const
{
    const std::optional<AudioPort> port = audioPort(AudioSide::outputs, output);
    return port && input >= 0 && input < port->mixLevels.size() ? port->mixLevels.at(input) : 0;
}

// `output` counts from 1 and `input` from 0. A level list that is missing or shorter than the
// input count starts again as all zeros, so each valid input has a place to write to.
void Device::setMixLevel(int output, int input, int level)
{
    Json *entry = entryOf(ports, "outputs", output);
    if (!entry || input < 0 || input >= inputCount())
        return;
    if (!entry->contains("routingVol") || !(*entry)["routingVol"].is_array()
        || (*entry)["routingVol"].size() < size_t(inputCount()))
        (*entry)["routingVol"] = Json(std::vector<int>(size_t(inputCount()), 0));
    (*entry)["routingVol"][size_t(input)] = level;
}

QCoro::Task<std::optional<QString>> Device::setMixed(int output, int input, bool on)
{
    // The object can be deleted while the send is awaited; after that, members are touched only if
    // this pointer still holds.
    QPointer<Device> self(this);
    // The hold lives until the coroutine returns, so it covers the send and the putting back as
    // well.
    auto hold = holdPolling();
    Json *entry = entryOf(ports, "outputs", output);
    if (!entry) {
        qInfo().noquote() << QStringLiteral("setMixed: Output data not found for ID %1").arg(output);
        co_return std::nullopt;
    }
    // Route lists and commands count from 0: input 3 into output 2 gives i = 2 and o = 1, stored
    // in the entries "3" and "2".
    const int i = input - 1;
    const int o = output - 1;
    const QString set = cmdSet();
    // Removes every copy of the value. Adding after this cannot create a duplicate, and taking out
    // an input that is not in the mix leaves the list as it was.
    const auto without = [](const Json &list, int value) {
        Json kept = Json::array();
        if (list.is_array())
            for (const Json &element : list)
                if (element != Json(value))
                    kept.push_back(element);
        return kept;
    };
    // A copy, not a reference, since it must outlast the change to be put back if the send fails.
    const Json oldIn = entry->contains("in") && (*entry)["in"].is_array() ? (*entry)["in"] : Json::array();
    Json newIn = without(oldIn, i);
    if (on)
        newIn.push_back(i);
    // The element syntax sends the whole mix, inputs ascending: the list is kept the same way.
    if (set == QLatin1String("tcp"))
        std::sort(newIn.begin(), newIn.end());
    (*entry)["in"] = newIn;
    Json oldOut = Json::array();
    // The input's "out" list mirrors the output's "in" list, so both change together. When the
    // input has no entry, only the output's side is updated.
    Json *inputEntry = entryOf(ports, "inputs", input);
    if (inputEntry) {
        oldOut = inputEntry->contains("out") && (*inputEntry)["out"].is_array() ? (*inputEntry)["out"] : Json::array();
        Json newOut = without(oldOut, o);
        if (on)
            newOut.push_back(o);
        (*inputEntry)["out"] = newOut;
    }
    const QStringList arguments{QString::number(i), QString::number(o)};
    QString command;
    // "rs232" names just the one input to add or remove; "tcp" builds its command from the
    // output's whole new mix, so `in` has to be updated before this point.
    if (set == QLatin1String("rs232")) {
        command = generateCommand(arguments, on ? QStringLiteral("add_source") : QStringLiteral("remove_source"), set);
    } else if (set == QLatin1String("tcp")) {
        // An output without its mix levels mixes every input at 0.
        const std::string key = std::to_string(output);
        // A copy holding this one output, so zeros filled in for the command do not end up in
        // `ports`. The free generateCommand is called because it takes the map to read as an
        // argument.
        Json scratch = {{"outputs", {{key, *entry}}}};
        Json &levels = scratch["outputs"][key]["routingVol"];
        if (!levels.is_array())
            levels = Json(std::vector<int>(size_t(std::max(inputCount(), 0)), 0));
        command = kv746::generateCommand(scratch, arguments, QStringLiteral("switch_source"), set);
    }
    // The page shows the new mix before it is sent.
    Q_EMIT changed(DeviceChange::routes);
    if (command.isEmpty()) {
        qInfo().noquote() << QStringLiteral("setMixed: No command generated for Output %1 (Mode: %2)").arg(output).arg(set);
        co_return std::nullopt;
    }
    qInfo().noquote() << QStringLiteral("Routing (Output %1): ").arg(output) + command;
    const std::optional<QString> problem = co_await sendCommand(command);
    // With the object gone the caller still learns the problem, but there is no state left to put
    // back.
    if (!problem || !self)
        co_return problem;
    qInfo().noquote() << QStringLiteral("switch_source error: ") + *problem;
    // The matrix kept its mix: so does the object, unless the mix changed again meanwhile.
    if (Json *now = entryOf(ports, "outputs", output); now && (*now)["in"] == newIn) {
        (*now)["in"] = oldIn;
        if (Json *back = entryOf(ports, "inputs", input))
            (*back)["out"] = oldOut;
        Q_EMIT changed(DeviceChange::routes);
    }
    co_return problem;
}

bool Device::hasGroups() const
{
    return settings.is_object() && settings.contains("groups") && settings["groups"].is_object();
}

QList<PortGroup> Device::groups() const
{
    QList<PortGroup> list;
    if (!hasGroups())
        return list;
    for (const auto &[key, record] : settings["groups"].items())
        if (record.is_object())
            list << groupOf(record);
    // Two groups without an id compare as equal, so the stable sort keeps them in map order. Ids
    // are dereferenced only when both are set.
    std::stable_sort(list.begin(), list.end(), [](const PortGroup &a, const PortGroup &b) {
        if (!a.id || !b.id)
            return !a.id && b.id;
        return *a.id < *b.id;
    });
    return list;
}

void Device::clearGroups()
{
    settings["groups"] = Json::object();
    qInfo().noquote() << QStringLiteral("Initialized empty 'groups' map in device settings.");
}

// The new map is built aside and stored at the end, so a group without an id throws before the
// settings change. Groups are keyed by numeric id, and of two with the same id the later one
// stays. A text id "07" goes under key "7" but is still written as "07".
void Device::setGroups(const QList<PortGroup> &groups)
{
    const Json before = hasGroups() ? settings["groups"] : Json::object();
    Json saved = Json::object();
    for (const PortGroup &group : groups) {
        if (!group.id)
            throw KelzoException(QStringLiteral("The group \"%1\" has no id.").arg(group.name));
        const std::string key = std::to_string(*group.id);
        // What else the stored group holds stays with it.
        Json record = before.contains(key) && before[key].is_object() ? before[key] : Json::object();
        record["id"] = group.textId ? Json(group.idText) : Json(*group.id);
        record["name"] = group.name;
        record["inputs"] = numberList(group.inputs);
        record["outputs"] = numberList(group.outputs);
        saved[key] = std::move(record);
    }
    settings["groups"] = std::move(saved);
    Q_EMIT changed(DeviceChange::names);
}

AudioOptions Device::options() const
{
    AudioOptions options;
    if (!settings.is_object())
        return options;
    // This flag lies at the top level of `settings`, outside the nested options object, so it is
    // read before the return for a missing one.
    options.showMatrixDetails = settings.contains("showInputMatrixModifiers") && settings["showInputMatrixModifiers"] == Json(true);
    if (!settings.contains("settings") || !settings["settings"].is_object())
        return options;
    const Json &stored = settings["settings"];
    options.commandSet = jsonText(stored, "cmdSet");
    // Tells an option never stored from one switched off: absent gives false here, a stored false
    // gives true here and false below.
    options.autoRefreshListed = stored.contains("autoRefresh");
    options.autoRefresh = stored.value("autoRefresh", Json()) == Json(true);
    const Json page = stored.value("lastViewedPageIndex", Json());
    options.lastViewedPage = page.is_number_integer() ? page.get<int>() : 0;
    return options;
}

void Device::setCommandSet(const QString &set)
{
    optionsOf(settings)["cmdSet"] = set;
}

void Device::setAutoRefresh(bool on)
{
    optionsOf(settings)["autoRefresh"] = on;
}

void Device::setLastViewedPage(int index)
{
    optionsOf(settings)["lastViewedPageIndex"] = index;
}

// Writes to the top level of `settings`, where options() looks for it, and announces the change;
// the other option setters only store.
void Device::setShowMatrixDetails(bool on)
{
    settings["showInputMatrixModifiers"] = on;
    announce(DeviceChange::selection);
}

void Device::completePorts()
{
    // The whole map is replaced, so pointers obtained from entryOf before this must not be used
    // afterwards.
    ports = parsePorts(settings);
}

} // namespace kelzo::kv746
