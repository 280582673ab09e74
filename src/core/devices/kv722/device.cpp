/*
 * Drives a KV-722 by keeping its last status as a settings map, with ports and modes derived from
 * it for display. A status read replaces the settings and rebuilds both maps. Most setters check
 * their arguments, write the new value into the settings, publish it through changedLocally and
 * only then post the command line, so the page follows at once. Ports, inputs and presets count
 * from 1 in the maps and from 0 in the settings and on the wire.
 */
#include "core/devices/kv722/device.h"

#include "core/common/json_read.h"
#include "core/data/device_data.h"
#include "core/devices/framework/routed_matrix_state.h"
#include "core/devices/framework/store_record.h"

#include <QDebug>
#include <QPointer>

namespace kelzo::kv722 {

using sxmatrix::SxCommandLine;

namespace {

// The path does not follow from the command's first word: recalling a preset and applying a layout
// post "#preset" lines to video.set, and preset names go to input.set.
const QString kVideoSet = QStringLiteral("video.set");
const QString kPresetSet = QStringLiteral("preset.set");
const QString kInputSet = QStringLiteral("input.set");
const QString kOutputSet = QStringLiteral("output.set");

// Tells the shared base the unit's shape and its dialect. It is the same table defaults.cpp walks,
// so the group names in a status match the keys used here.
sxmatrix::StatusMatrixRow kv722Row()
{
    sxmatrix::StatusMatrixRow row = sxmatrix::StatusMatrixRow::shaped(kPorts, kPorts, kPresets, &sxmatrix::dialect(sxmatrix::SxFamily::kv722));
    row.logName = QStringLiteral("KV-722: ");
    row.unreadableProblem = QStringLiteral("The matrix at %1 sent a status that cannot be read; the last known settings "
                                           "are shown. Check that the address belongs to a KV-722.");
    return row;
}

// Ties the place of a value in the settings to the command that sets it. The zero-based port is
// appended directly to head, so head must end with "in" or "out".
struct AvCommand {
    const char *key;    // the settings group
    int stride;         // element of port i: i * stride
    const char *head;   // "#video_d in"
    const char *name;   // "onoff"
    const char *path;
};

// In the order of AvSwitch and of AvChoice. The delay's path is the unit's own, with an underscore.
constexpr AvCommand kSwitchCommands[] = {{"onoff_in", 1, "#video_d in", "onoff", "input.set"},
                                         {"onoff_out", 1, "#video_d out", "onoff", "output.set"},
                                         {"audio_hdmi_onoff", 1, "#audio_d out", "hdmi_onoff", "output.set"},
                                         {"audio_dec_onoff", 1, "#audio_d out", "dec_onoff", "output.set"}};
// Rows are picked by the enum's integer value, so a new choice needs its row at the same position.
// The delay's stride of 2 is repeated in avSettings and in the demo unit's table; the three must
// change together.
constexpr AvCommand kChoiceCommands[] = {{"audio_delay_val", 2, "#audio_d in", "delay_value", "audio_set"},
                                         {"format", 1, "#video_d out", "resolution", "output.set"},
                                         {"audio_hdmi_src", 1, "#audio_d out", "hdmi_source", "output.set"},
                                         {"audio_dec_src", 1, "#audio_d out", "dec_source", "output.set"}};

// setChoice asks this before it changes the settings or posts anything, so a refused value leaves
// no trace.
bool choiceAllowed(AvChoice which, int value)
{
    switch (which) {
    case AvChoice::audioDelay:
        return value >= 0 && value <= 51;
    case AvChoice::format:
        return value >= 0 && value <= 3;
    case AvChoice::hdmiSource:
        return value >= 0 && value <= 9;
    case AvChoice::decSource:
        // The valid values have a gap: 0 to 3 and 8, while 4 to 7 are refused.
        return (value >= 0 && value <= 3) || value == 8;
    }
    return false;
}

// The member of `parent` as a map, made one where a stored state holds
// anything else, so that a record of the wrong shape opens with the defaults.
Json &mapIn(Json &parent, const std::string &key)
{
    if (!parent.is_object())
        parent = Json::object();
    // A key that is missing is created as null here, so the test below covers both a new member
    // and one of the wrong type.
    Json &child = parent[key];
    if (!child.is_object())
        child = Json::object();
    return child;
}

// The name lists of a settings map; what is not a list is left out.
Json nameLists(const Json &settings)
{
    // The result is an object even when "name" is missing or malformed, so callers can test for a
    // list with contains.
    Json lists = Json::object();
    const Json &given = json::at(settings, {"name"});
    if (given.is_object())
        for (auto it = given.begin(); it != given.end(); ++it)
            if (it.value().is_array())
                lists[it.key()] = it.value();
    return lists;
}

} // namespace

// Fills all three maps before derive reads them, so the device has a complete state to show before
// any status arrives.
Device::Device(const FamilyServices &context) : StatusMatrixDevice(context, kv722Row())
{
    settings = defaultSettings();
    ports = defaultPorts();
    modes = defaultModes();
    show(derive());
}

void Device::restoreState()
{
    // A stored record is recognised by its "source_mx" group. Ports and modes are then rebuilt
    // from the settings, which also fills in name lists the record lacks.
    restoreStoredMaps([](const Json &stored) { return stored.contains("source_mx"); });
    parsePorts(settings);
    parsePresets(settings);
}

// Reads one element and gives the fallback for a missing group, an index out of range or an
// element that is not an integer, so callers need no checks of their own.
int Device::settingAt(const char *key, int index, int fallback) const
{
    const Json list = settings.value(key, Json::array());
    return list.is_array() && index >= 0 && index < int(list.size()) && list[index].is_number_integer() ? list[index].get<int>()
                                                                                                      : fallback;
}

void Device::setSettingAt(const char *key, int index, int value)
{
    Json &list = settings[key];
    if (!list.is_array())
        list = Json::array();
    // Fills the gap with zeros: writing 2 at index 3 of an empty list gives 0, 0, 0, 2.
    while (int(list.size()) <= index)
        list.push_back(0);
    list[index] = value;
}

// An entry that is not text becomes an empty string, which keeps each later name at its own index.
QStringList Device::names(const char *key) const
{
    const Json given = settings.value("name", Json::object()).value(key, Json::array());
    QStringList list;
    for (const Json &text : given)
        list << (text.is_string() ? QString::fromStdString(text.get<std::string>()) : QString());
    return list;
}

// Writes routes and names into the ports member and returns a copy of it. Other members of a
// port's map are kept.
Json Device::parsePorts(const Json &from)
{
    const Json given = nameLists(from);
    const Json &source = json::arrayAt(from, {"source_mx"});
    for (int n = 1; n <= kPorts; ++n) {
        const std::string key = std::to_string(n);
        const std::optional<int> stored = n - 1 < int(source.size()) && source[n - 1].is_number_integer()
                                              ? json::int32Of(source[n - 1])
                                              : std::nullopt;
        // An output without a usable source falls back to the input of its own number. The wide
        // type lets the largest 32-bit value take the + 1 below without overflow.
        const qint64 routed = stored.value_or(n - 1);
        // The settings hold zero-based inputs and the map one-based text: a source of 2 for output
        // 1 is stored as "3".
        mapIn(mapIn(ports, "outputs"), key)["in"] = std::to_string(routed + 1);
        for (const auto &[side, stem] : {std::pair{"outputs", "Output"}, std::pair{"inputs", "Input"}}) {
            const Json &list = json::arrayAt(given, {side});
            mapIn(mapIn(ports, side), key)["name"] = n - 1 < int(list.size()) && list[n - 1].is_string()
                                                         ? list[n - 1].get<std::string>()
                                                         : stem + key;
        }
    }
    return ports;
}

// Brings the names in modes up to date and completes missing lists. User presets keep their old
// name where the list has no text for them, while factory presets fall back to the built-in name.
Json Device::parsePresets(const Json &from)
{
    Json given = nameLists(from);
    if (!given.contains("presets"))
        given["presets"] = Json(QStringList{QStringLiteral("Preset1"), QStringLiteral("Preset2"), QStringLiteral("Preset3"),
                                            QStringLiteral("Preset4"), QStringLiteral("Preset5"), QStringLiteral("Preset6"),
                                            QStringLiteral("Preset7"), QStringLiteral("Preset8")});
    const QStringList fallback = factoryPresetNames();
    if (!given.contains("factoryPresets"))
        given["factoryPresets"] = Json(fallback);
    // Compares addresses, not contents: the completed lists are written back only when the caller
    // passed the settings member itself. given is a copy, so replacing the source here does not
    // disturb the loops below.
    if (&from == &settings)
        settings["name"] = given;
    for (int n = 1; n <= kPresets; ++n) {
        const Json &list = given["presets"];
        Json &preset = mapIn(modes, std::to_string(n));
        if (n - 1 < int(list.size()) && list[n - 1].is_string())
            preset["name"] = list[n - 1];
        if (!preset.contains("data"))
            preset["data"] = Json::object();
    }
    Json &factory = mapIn(modes, "factoryPresets");
    for (const char *category : {"Matrix", "Video Wall", "MultiView"})
        mapIn(factory, category);
    for (int i = 0; i < kFactoryPresets; ++i) {
        const Json &list = given["factoryPresets"];
        const std::string title = i < int(list.size()) && list[i].is_string() ? list[i].get<std::string>()
                                                                               : fallback[i].toStdString();
        const std::string number = std::to_string(i);
        // Each category gets an entry for each number, but only the owning one has its title
        // refreshed; elsewhere existing values stay. Preset 6 is renewed under "Video Wall" and
        // merely filled in under "Matrix". The loop adds to the category maps, not to factory, so
        // the iteration stays valid.
        for (auto &[category, entries] : factory.items()) {
            if (!entries.is_object())
                continue;
            Json &entry = mapIn(entries, number);
            if (!entry.contains("title"))
                entry["title"] = title;
            if (!entry.contains("preset"))
                entry["preset"] = number;
            if (category == factoryCategoryOf(i).toStdString()) {
                entry["title"] = title;
                entry["preset"] = number;
            }
        }
    }
    return modes;
}

// Routes come from the settings but names from ports and modes, so those maps must be up to date
// before this is called.
MatrixState Device::derive() const
{
    QList<int> feeds;
    // A missing source gives -1 + 1 = 0, which is no port number; a stored 0 gives input 1.
    for (int n = 1; n <= kPorts; ++n)
        feeds << settingAt("source_mx", n - 1, -1) + 1;
    return routedMatrixState(portMapNames(ports, "inputs", kPorts), portMapNames(ports, "outputs", kPorts), feeds,
                             presetMapNames(modes, kPresets, QStringLiteral("Preset")));
}

// A switch counts as on only when its element is exactly 1. The delay takes two elements for each
// input, so input 4 (i = 3) reads element 6.
AvSettings Device::avSettings() const
{
    AvSettings av;
    for (int i = 0; i < kPorts; ++i) {
        av.inputVideo[i] = settingAt("onoff_in", i) == 1;
        av.audioDelay[i] = settingAt("audio_delay_val", 2 * i);
        av.outputVideo[i] = settingAt("onoff_out", i) == 1;
        av.format[i] = settingAt("format", i);
        av.hdmiAudio[i] = settingAt("audio_hdmi_onoff", i) == 1;
        av.hdmiSource[i] = settingAt("audio_hdmi_src", i);
        av.decAudio[i] = settingAt("audio_dec_onoff", i) == 1;
        av.decSource[i] = settingAt("audio_dec_src", i);
    }
    return av;
}

// Call this after editing the settings: ports are rebuilt first because derive takes the port
// names from them. Modes are not rebuilt, so a change to preset names must be written there by the
// caller.
void Device::changedLocally(DeviceChanges what)
{
    parsePorts(settings);
    publishLocal(derive());
    Q_EMIT changed(what);
}

// Compares only after parsePresets has run, because that adds default name lists to the settings.
// Compared earlier, a status without names would look like a change at each poll.
bool Device::takeStatus(const sxmatrix::SxStatusRecord &status)
{
    const Json before = settings;
    settings = settingsOf(status);
    parsePorts(settings);
    parsePresets(settings);
    return settings != before;
}

// Common path of the command lines. Path and line are taken by value because the coroutine may
// outlive the caller's strings. A cookie session gets two attempts, other posts one, and without a
// session only status 200 counts as success.
QCoro::Task<Outcome> Device::post(QString path, QString line, Session session)
{
    log(line + QStringLiteral(" to ") + path);
    sxmatrix::SxPost form;
    form.path = std::move(path);
    form.body = std::move(line);
    form.only200 = session == Session::none;
    form.refusedText = sxmatrix::refusedWithStatus();
    sxmatrix::SxPostRule rule;
    rule.attempts = session == Session::cookie ? 2 : 1;
    co_return co_await postBody(std::move(form), std::move(rule), session == Session::none);
}

QCoro::Task<Outcome> Device::routeOutputs(PortList outputs, std::optional<MatrixPort> input)
{
    const QString noInput = QStringLiteral("The KV-722 always shows an input on every output. Choose an input.");
    // The gate answers for requests that must go no further; the dereference of input below relies
    // on it having answered when no input is given.
    if (const std::optional<Outcome> answer = co_await routeGate(outputs, input, noInput))
        co_return *answer;
    // Choosing input 2 for output 3 gives source 1 and the line "#video_d out2 source=1".
    const int source = input->port - 1;
    for (const MatrixPort &o : outputs)
        if (o.port >= 1 && o.port <= kPorts)
            setSettingAt("source_mx", o.port - 1, source);
    changedLocally(DeviceChange::routes);
    // Four outputs are switched with a single line to port 255; fewer are posted one after the
    // other.
    if (outputs.size() == kPorts)
        co_return co_await post(kVideoSet, SxCommandLine(QStringLiteral("#video_d out255")).set(QStringLiteral("source"), source).text(),
                                Session::cookie);
    const auto sendOne = [this, source](const MatrixPort &o) {
        return post(kVideoSet, SxCommandLine(QStringLiteral("#video_d out%1").arg(o.port - 1)).set(QStringLiteral("source"), source).text(),
                    Session::cookie);
    };
    co_return co_await sendInTurn(outputs, sendOne);
}

// Takes the preset number from 1 and sends exe=1 to save, exe=2 to recall: saving preset 3 posts
// "#preset scene2 exe=1".
QCoro::Task<Outcome> Device::presetCommand(int number, bool save)
{
    co_return co_await post(kPresetSet, QStringLiteral("#preset scene%1 exe=%2").arg(number - 1).arg(save ? 1 : 2), Session::none);
}

// Takes a zero-based index, unlike presetCommand, and posts to video.set with a cookie session.
QCoro::Task<Outcome> Device::recallUserPreset(int index)
{
    if (index < 0 || index >= kPresets)
        co_return Outcome::failure(QStringLiteral("Choose one of the presets 1 to 8."));
    co_return co_await post(kVideoSet, QStringLiteral("#preset scene%1 exe=2").arg(index), Session::cookie);
}

// The layout table decides which numbers exist. The settings are not touched, since the resulting
// routes are known only from a later status.
QCoro::Task<Outcome> Device::applyLayout(int number)
{
    if (!sxmatrix::layoutEntry(number))
        co_return Outcome::failure(QStringLiteral("Choose one of the layouts 0 to 29."));
    co_return co_await post(kVideoSet, QStringLiteral("#preset mode%1 exe=2").arg(number), Session::cookie);
}

// The port is zero-based. Turning on the video of output 3 sets element 2 of onoff_out and posts
// "#video_d out2 onoff=1" to output.set. The new value is shown before the unit has answered.
QCoro::Task<Outcome> Device::setSwitch(AvSwitch which, int port, bool on)
{
    if (port < 0 || port >= kPorts)
        co_return Outcome::failure(QStringLiteral("The KV-722 has ports 1 to 4 only."));
    const AvCommand &c = kSwitchCommands[int(which)];
    setSettingAt(c.key, port * c.stride, on ? 1 : 0);
    changedLocally(DeviceChange::status);
    const QString line = SxCommandLine(QLatin1String(c.head) + QString::number(port)).set(QLatin1String(c.name), on ? 1 : 0).text();
    co_return co_await post(QLatin1String(c.path), line, Session::none);
}

// Works like setSwitch, with the value checked as well. A delay of 51 on port 1 goes to element 2
// of audio_delay_val and is posted as "#audio_d in1 delay_value=51" to audio_set.
QCoro::Task<Outcome> Device::setChoice(AvChoice which, int port, int value)
{
    if (port < 0 || port >= kPorts || !choiceAllowed(which, value))
        co_return Outcome::failure(QStringLiteral("The KV-722 does not offer that value."));
    const AvCommand &c = kChoiceCommands[int(which)];
    setSettingAt(c.key, port * c.stride, value);
    changedLocally(DeviceChange::status);
    const QString line = SxCommandLine(QLatin1String(c.head) + QString::number(port)).set(QLatin1String(c.name), value).text();
    co_return co_await post(QLatin1String(c.path), line, Session::none);
}

// Pairs the unit's own name with the name shown. Where the unit listed fewer names, value gives an
// empty string instead of reading past the end.
QList<PresetAliases::Alias> Device::presetAliases() const
{
    QList<Alias> list;
    const QStringList own = names("presets");
    for (const MatrixPreset &preset : presetList().presets)
        list.append({preset.number, own.value(preset.number - 1), preset.name, true});
    return list;
}

// Awaiting here keeps sendLine, a local of this coroutine, alive until the last line has been
// sent.
QCoro::Task<Outcome> Device::sendNames(QList<sxmatrix::NameLine> lines, std::chrono::milliseconds pause)
{
    const auto sendLine = [this](const sxmatrix::NameLine &line) { return post(line.path, line.line, Session::none); };
    co_return co_await postNames(std::move(lines), pause, sendLine);
}

QCoro::Task<Outcome> Device::setPortNames(QStringList inputs, QStringList outputs)
{
    if (inputs.size() != kPorts || outputs.size() != kPorts)
        co_return Outcome::failure(QStringLiteral("The KV-722 needs four input and four output names."));
    QList<sxmatrix::NameLine> lines;
    // Problems with the names end the call before the settings change. The current names are
    // passed along with the new ones for comparison.
    if (const auto problem = portNameLines(names("inputs"), inputs, names("outputs"), outputs, kInputSet, kOutputSet, lines))
        co_return Outcome::failure(*problem);
    for (int i = 0; i < kPorts; ++i) {
        settings["name"]["inputs"][i] = inputs[i];
        settings["name"]["outputs"][i] = outputs[i];
    }
    // Writing the settings is enough for port names: changedLocally copies them into ports through
    // parsePorts.
    changedLocally(DeviceChange::names);
    co_return co_await sendNames(lines, transport().pause(kPortNamePause));
}

QCoro::Task<Outcome> Device::setPresetAliases(PresetNames given)
{
    // The matrix's names; the names shown where it listed fewer.
    const QStringList own = names("presets");
    QStringList known;
    for (int i = 0; i < kPresets; ++i)
        known << (i < own.size() ? own.at(i) : presetList().presets.value(i).name);
    const QStringList aliases = withPresetNames(known, given);
    QList<sxmatrix::NameLine> lines;
    // Scenes count from 0 on the wire and from 1 in messages: i = 2 gives "#name scene2 str=..."
    // and the label "preset 3".
    const auto lineOf = [](int i, const QString &name) {
        return sxmatrix::NameLine{kInputSet, SxCommandLine(QStringLiteral("#name scene%1").arg(i)).name(QStringLiteral("str"), name).text(),
                                  QStringLiteral("preset %1").arg(i + 1)};
    };
    QStringList checked = aliases;
    if (const auto problem = nameLines(known, checked, QStringLiteral("Preset %1 needs a name."), lineOf, lines))
        co_return Outcome::failure(*problem);
    if (lines.isEmpty())
        co_return Outcome::success();
    // Only the names that change: another writer's name of another preset stays.
    const Json reportedModes = modes;
    // Both are copies, because the originals are edited below and a status may replace them during
    // the wait.
    const Json reportedNames = settings["name"]["presets"];
    QList<int> renamed;
    for (int i = 0; i < kPresets; ++i) {
        if (checked[i] == known[i])
            continue;
        // The name goes into modes, which derive reads for the page, and into the settings, which
        // hold the unit's list; both must agree.
        modes[std::to_string(i + 1)]["name"] = checked[i];
        settings["name"]["presets"][i] = checked[i];
        renamed << i;
    }
    changedLocally(DeviceChange::presets);
    // The device can be destroyed while the lines are sent, so members may be used after the wait
    // only if this pointer is still set.
    QPointer<Device> self(this);
    const Outcome sent = co_await sendNames(lines, transport().pause(kPresetNamePause));
    if (sent || !self)
        co_return sent;
    // The matrix did not take every name: the names shown go back to what it
    // reported, so that the page shows what it holds and the next save sends
    // them again.
    for (const int i : std::as_const(renamed)) {
        const std::string key = std::to_string(i + 1);
        // A name that no longer equals the one written above was changed during the wait, by a
        // status or another save, and is left alone.
        if (!(settings["name"]["presets"][i] == Json(checked[i])))
            continue;
        modes[key]["name"] = reportedModes.contains(key) && reportedModes[key].contains("name") ? reportedModes[key]["name"] : Json(known[i]);
        if (reportedNames.is_array() && std::size_t(i) < reportedNames.size())
            settings["name"]["presets"][i] = reportedNames[std::size_t(i)];
        else
            settings["name"]["presets"][i] = known[i];
    }
    changedLocally(DeviceChange::presets);
    // Stored after the names have gone back, so that the record does not keep names the matrix
    // refused.
    co_await storeDeviceRecord(*this);
    co_return sent;
}

} // namespace kelzo::kv722
