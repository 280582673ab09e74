/*
 * Turns the port model in `ports` and the view settings in `settings` into the values the pages
 * draw, and the pages' actions into commands for the controller. A page reads controllerState(),
 * which builds a fresh copy; some actions first write the expected value into the model, then hand
 * a built command to send(). The view settings lie under the key "settings", in the same object as
 * the controller's replies. On a demo device a changed view is also copied to the installation the
 * run shares. The record holds model and view as JSON text, which restoreFromRecord() reads back.
 */
#include "core/devices/kv670/device.h"

#include "core/common/value_helpers.h"
#include "core/common/detach.h"
#include "core/devices/kv670/demo_maps.h"
#include "core/devices/kv670/family.h"
#include "core/devices/kv670/parser.h"
#include "core/services/http/http_service.h"

#include <QDebug>
#include <algorithm>

namespace kelzo::kv670 {

namespace {

// Returns a reference without copying, so `ports` has to outlive the result. The static empty list
// stands in when the key is missing or holds no list, and callers can loop without a check of
// their own.
const Json &listAt(const Json &ports, const char *key)
{
    static const Json none = Json::array();
    return ports.is_object() && ports.contains(key) && ports[key].is_array() ? ports[key] : none;
}

// Shown while "show" is true or absent.
bool shownEntry(const Json &entry)
{
    // A flag that is false, null or text hides the entry.
    return !entry.contains("show") || entry["show"] == Json(true);
}

// Keeps a missing key apart from an empty text: the first gives no value, the second an empty
// string. Null or a number gives no value either.
std::optional<QString> optionalText(const Json &entry, const char *key)
{
    if (!entry.contains(key) || !entry[key].is_string())
        return std::nullopt;
    return QString::fromStdString(entry[key].get<std::string>());
}

// Reads a whole number, or one written as text: 7 and "7" both give 7, while 7.5, "7a", null and a
// missing key give `fallback`.
int intAt(const Json &entry, const char *key, int fallback)
{
    if (!entry.is_object() || !entry.contains(key))
        return fallback;
    const Json &value = entry[key];
    if (value.is_number_integer())
        return value.get<int>();
    bool ok = false;
    const int number = value.is_string() ? QString::fromStdString(value.get<std::string>()).toInt(&ok) : 0;
    return ok ? number : fallback;
}

// Takes a real boolean; a 1 or the text "true" gives `fallback`.
bool flagAt(const Json &view, const char *key, bool fallback)
{
    return view.contains(key) && view[key].is_boolean() ? view[key].get<bool>() : fallback;
}

void readUnit(const Json &entry, avip::Unit &unit)
{
    unit.alias = jsonText(entry, "aliasName");
    unit.trueName = jsonText(entry, "trueName");
    unit.ip = jsonText(entry, "ip");
    unit.shown = shownEntry(entry);
}

QString modeText(avip::RouteMode mode)
{
    switch (mode) {
    case avip::RouteMode::all: return QStringLiteral("matrix");
    case avip::RouteMode::video: return QStringLiteral("video");
    case avip::RouteMode::audio: return QStringLiteral("audio");
    }
    // Reached for a value outside the three enumerators, which then counts as the whole route.
    return QStringLiteral("matrix");
}

// The session writes a command at once or not at all.
avip::Press pressed(bool written)
{
    return written ? avip::Press::sent : avip::Press::notSent;
}

// The result is always false, so a caller can hand it on as "nothing was sent".
bool refused(const char *what)
{
    qInfo().noquote() << QStringLiteral("KV670: the controller has no command to ") + QLatin1String(what);
    return false;
}

// Passes the command through, so it can wrap the argument of send(). A refused command is not
// printed here, as send() logs the refusal.
CommandLine logged(CommandLine command)
{
    if (command.isBuilt())
        qInfo().noquote() << command.text.trimmed();
    return command;
}

// The entry of `list` for a unit: by its alias, else by its own name.
Json *unitEntry(Json &ports, const char *list, const avip::Unit &unit)
{
    if (!ports.is_object() || !ports.contains(list) || !ports[list].is_array())
        return nullptr;
    // An empty alias is not looked up, because it would match the first entry whose alias is empty
    // too. The pointer reaches into the model's list and holds until that list grows or is
    // replaced.
    Json *entry = unit.alias.isEmpty() ? nullptr : entryNamed(ports[list], "aliasName", unit.alias);
    return entry ? entry : entryNamed(ports[list], "trueName", unit.trueName);
}

// The address is taken by value because the coroutine can still be waiting after
// resetDecoderWall() has returned, when a reference to the caller's text could dangle. `http` is a
// reference, so the service must outlive the request.
QCoro::Task<> resetWallOf(HttpService &http, QString ip)
{
    HttpOptions options;
    options.receiveTimeout_ms = 1000;
    try {
        co_await http.get(Commands::wallResetUrl(ip), options);
    } catch (const std::exception &) {
        qInfo().noquote() << QStringLiteral("KV670: Video wall reset attempted (fire and forget)");
    }
}

} // namespace

// Creates the object on demand, so the result can be written to at once; a value of another type
// in its place is dropped. The reference holds until `settings` is assigned anew. Const methods
// can't call this and check the keys themselves.
Json &Device::viewSettings()
{
    if (!settings.is_object())
        settings = Json::object();
    if (!settings.contains("settings") || !settings["settings"].is_object())
        settings["settings"] = Json::object();
    return settings["settings"];
}

// A missing or malformed value reads as group 1, the same number toggleShowUngrouped() falls back
// to.
int Device::selectedGroup() const
{
    return settings.contains("settings") ? intAt(settings["settings"], "selectedGroup", 1) : 1;
}

void Device::selectGroup(int sequence)
{
    // Stored before the announcement, so that a listener reading the selection back finds the new
    // one.
    viewSettings()["selectedGroup"] = sequence;
    keepDemoState();
    announce(DeviceChange::selection);
}

bool Device::showUngrouped() const
{
    return settings.contains("settings") && settings["settings"].is_object() ? flagAt(settings["settings"], "showUngrouped", true)
                                                                              : true;
}

void Device::toggleShowUngrouped()
{
    const bool show = !showUngrouped();
    viewSettings()["showUngrouped"] = show;
    int selected = 1;
    if (ports.is_object() && ports.contains("groups") && ports["groups"].is_array()) {
        Json &groups = ports["groups"];
        // Sorts the model's own list, not a copy, so the groups stay in this order afterwards.
        // With sequences 3, 1, 2 the list becomes 1, 2, 3 and group 2 is selected; a lone group 5
        // is selected itself, and without groups the selection is 1.
        std::stable_sort(groups.begin(), groups.end(),
                         [](const Json &a, const Json &b) { return intAt(a, "sequence", 0) < intAt(b, "sequence", 0); });
        if (groups.size() >= 2)
            selected = intAt(groups[1], "sequence", 1);
        else if (groups.size() == 1)
            selected = intAt(groups[0], "sequence", 1);
    }
    viewSettings()["selectedGroup"] = selected;
    keepDemoState();
    announce(DeviceChange::selection);
}

void Device::toggleAudioRouting()
{
    Json &view = viewSettings();
    // An unset flag reads as false, so the first call stores true and the next one false.
    view["audioRouting"] = !flagAt(view, "audioRouting", false);
    keepDemoState();
    announce(DeviceChange::selection);
}

bool Device::groupCec(CecAction action, const QStringList &decoders)
{
    // Sent bare, the command names no display: what the controller does then is unknown.
    if (decoders.isEmpty()) {
        qInfo().noquote() << QStringLiteral("KV670: no shown display in the group, no CEC command sent");
        return false;
    }
    const CommandLine command = Commands::cecAll(action, decoders);
    qInfo().noquote() << (command.isBuilt() ? command.text : command.refusal);
    return send(command);
}

void Device::restoreFromRecord()
{
    // Gives null for a field that is unset, empty or unreadable. The is_object() checks below then
    // leave the present state as it is, so a broken record does not stop the restore with an
    // exception.
    const auto stored = [](const auto &field) -> Json {
        if (!field.isSet() || field.get().isEmpty())
            return Json();
        try {
            return jsonDecode(field.get());
        } catch (const std::exception &error) {
            qInfo().noquote() << QStringLiteral("KV670: the stored page state is unreadable: ") + QString::fromUtf8(error.what());
            return Json();
        }
    };
    const Json kept = stored(item.portnamelist);
    // A stored model counts when it has both unit lists. Run through parsePortModel() with no
    // replies, it keeps its entries and gains an empty list for a missing "scenes", "groups" or
    // "videoWalls".
    if (kept.is_object() && kept.contains("inputs") && kept.contains("outputs"))
        ports = parsePortModel(kept, Json::object());
    const Json view = stored(item.savemodelist);
    // Copied key by key, so a view setting the record does not name keeps its present value.
    if (view.is_object() && view.contains("settings") && view["settings"].is_object())
        for (const auto &[key, value] : view["settings"].items())
            viewSettings()[key] = value;
}

void Device::initSettings()
{
    if (!item.isDemo())
        return;
    DemoMaps &demo = demoMaps(m_family);
    const Json &installed = demo.ports();
    // The device works on its own copy of the installation; keepDemoState() later carries back the
    // view and the "show" flags.
    if (installed.is_object() && installed.contains("inputs") && installed.contains("outputs"))
        ports = parsePortModel(installed, Json::object());
    const Json &demoSettings = demo.settings();
    if (demoSettings.contains("settings") && demoSettings["settings"].is_object())
        for (const auto &[key, value] : demoSettings["settings"].items())
            viewSettings()[key] = value;
    announce(DeviceChange::status);
}

void Device::keepDemoState()
{
    if (!item.isDemo())
        return;
    DemoMaps &demo = demoMaps(m_family);
    // The demo's view is replaced as a whole, but from the model just the "show" flags go back.
    // Routes and levels changed on this device do not reach the shared installation this way.
    demo.settings()["settings"] = viewSettings();
    keepShowFlags(ports, demo.ports());
}

// A change of either field reads both again: a usable stored model takes the place of the present
// one, and the stored view settings are laid over the current ones.
void Device::readStoredFields(StoredFields changed)
{
    if (!changed.portnamelist && !changed.savemodelist)
        return;
    restoreFromRecord();
    announce(DeviceChange::names | DeviceChange::status);
}

void Device::writeStateIntoRecord()
{
    item.portnamelist = jsonEncode(ports);
    item.modenamelist = jsonEncode(modes);
    // Wrapped in the "settings" key because restoreFromRecord() looks for the view under it.
    item.savemodelist = jsonEncode(Json{{"settings", viewSettings()}});
}

avip::ControllerState Device::controllerState() const
{
    avip::ControllerState state;
    for (const Json &entry : listAt(ports, "inputs")) {
        if (!entry.is_object())
            continue;
        avip::Encoder encoder;
        readUnit(entry, encoder);
        // Pictures may come from another address than the unit's own; without one, the unit's
        // address serves for both.
        const QString still = jsonText(entry, "txIp");
        encoder.stillIp = still.isEmpty() ? encoder.ip : still;
        state.encoders << encoder;
    }
    for (const Json &entry : listAt(ports, "outputs")) {
        if (!entry.is_object())
            continue;
        avip::Decoder decoder;
        readUnit(entry, decoder);
        decoder.matrix = optionalText(entry, "inputMatrix");
        decoder.video = optionalText(entry, "inputVideo");
        decoder.audio = optionalText(entry, "inputAudio");
        decoder.wallName = jsonText(entry, "videoWallName");
        // Without the key the volume stays unset, which keeps "not known" apart from a real level
        // of 100. stepVolume() counts from 100 in that case.
        if (entry.contains("volumeAll"))
            decoder.volume = intAt(entry, "volumeAll", 100);
        state.decoders << decoder;
    }
    for (const Json &entry : listAt(ports, "videoWalls")) {
        if (!entry.is_object())
            continue;
        avip::Wall wall;
        wall.name = jsonText(entry, "videoWallName");
        wall.source = optionalText(entry, "tx");
        for (const Json &row : listAt(entry, "rx")) {
            QStringList names;
            // A row that is no list still adds an empty one, so the rows after it keep their place
            // in the wall.
            for (const Json &name : row.is_array() ? row : Json::array())
                if (name.is_string())
                    names << QString::fromStdString(name.get<std::string>());
            wall.rows << names;
        }
        wall.shown = shownEntry(entry);
        state.walls << wall;
    }
    for (const Json &entry : listAt(ports, "scenes"))
        if (entry.is_object())
            state.scenes << avip::Scene{jsonText(entry, "name"), QString::number(intAt(entry, "sequence", 0)), shownEntry(entry)};
    for (const Json &entry : listAt(ports, "groups")) {
        if (!entry.is_object())
            continue;
        avip::Group group{jsonText(entry, "name"), intAt(entry, "sequence", 0), {}, shownEntry(entry)};
        // The model holds a whole copy of the unit as a member; the page gets just its own name
        // and finds the unit among `decoders`.
        for (const Json &member : listAt(entry, "decoders"))
            group.decoders << jsonText(member, "trueName");
        state.groups << group;
    }
    const Json view = settings.contains("settings") && settings["settings"].is_object() ? settings["settings"] : Json::object();
    state.previews = flagAt(view, "showPreviews", false);
    state.audioRouting = flagAt(view, "audioRouting", false);
    // Compared with a text that can't be a real IPv4 address, as an octet ends at 255.
    state.demo = item.ipaddr.isSet() && item.ipaddr.get() == QLatin1String("999.999.999.999");
    return state;
}

bool Device::route(avip::RouteMode mode, const QString &decoder, const QString &encoder)
{
    // An empty name on either side is turned down before the connection check, so the user is told
    // nothing.
    if (decoder.isEmpty() || encoder.isEmpty())
        return false;
    // Drawn and never sent, a route would show what the controller does not do.
    if (!canSend()) {
        qInfo().noquote() << QStringLiteral("KV670: not connected, route not made: ") + decoder + QStringLiteral(" -> ") + encoder;
        adviseNotSent();
        return false;
    }
    routeImmediate(modeText(mode), decoder, encoder);
    return true;
}

bool Device::pickSource(avip::RouteMode mode, const QString &decoder, const avip::Encoder &encoder)
{
    // Without a connection route() tells the user and refuses. Leaving here, before the model is
    // touched, keeps "txName" from naming a source that was never sent.
    if (!canSend())
        return route(mode, decoder, encoder.name());
    // `decoder` may be an alias or an own name, so it fills both fields of the unit used for the
    // lookup. An audio route leaves "txName" alone.
    if (mode != avip::RouteMode::audio)
        if (Json *entry = unitEntry(ports, "outputs", avip::Unit{decoder, decoder, {}, {}, true}))
            (*entry)["txName"] = encoder.trueName.toStdString();
    return route(mode, decoder, encoder.name());
}

bool Device::reconnect(avip::RouteMode mode, const QString &decoder, const avip::Encoder &encoder)
{
    return send(logged(Commands::reconnect(Commands::routeModeOf(modeText(mode)), decoder, encoder.trueName)));
}

void Device::resetDecoderWall(const QString &ip)
{
    if (ip.isEmpty())
        return;
    qInfo().noquote() << QStringLiteral("KV670: Attempting video wall reset (fire and forget) for ") + ip;
    detach(resetWallOf(services().http, ip), QStringLiteral("KV670: video wall reset"));
}

bool Device::stepVolume(const avip::Decoder &decoder, bool up)
{
    // With no known level the count starts at 100: down gives 90, and up gives 110, cut to 100.
    // The command carries the direction and not the level, so the stored number can differ from
    // the unit's real one.
    const int level = std::clamp(decoder.volume.value_or(100) + (up ? 10 : -10), 0, 100);
    if (Json *entry = unitEntry(ports, "outputs", decoder))
        (*entry)["volumeAll"] = level;
    return send(logged(Commands::lineOutStep(decoder.name(), up)));
}

bool Device::setInputVolume(const avip::Encoder &encoder, int level)
{
    if (Json *entry = unitEntry(ports, "inputs", encoder))
        (*entry)["volumeInputAnalog"] = level;
    return send(logged(Commands::inputVolume(encoder.name(), level)));
}

int Device::inputVolume(const avip::Encoder &encoder) const
{
    const Json &inputs = listAt(ports, "inputs");
    // The alias is tried on the whole list before the own name, so an alias match further down
    // wins over an earlier own-name match. The first letter of `key` tells which of the two is
    // compared. Empty texts are passed over, or two units without an alias would match each other.
    for (const char *key : {"aliasName", "trueName"})
        for (const Json &entry : inputs)
            if (entry.is_object() && jsonText(entry, key) == (key[0] == 'a' ? encoder.alias : encoder.trueName)
                && !jsonText(entry, key).isEmpty())
                return intAt(entry, "volumeInputAnalog", 100);
    return 100;
}

bool Device::cec(CecAction action, const avip::Decoder &decoder)
{
    return send(logged(Commands::cec(action, decoder.trueName)));
}

avip::WallSend Device::setWallSource(const QString &wall, const avip::Encoder &encoder)
{
    return send(logged(Commands::wallSource(wall, encoder.name()))) ? avip::WallSend::sent : avip::WallSend::noEncoder;
}

avip::WallSend Device::recallWallPreset(const QString &, const QString &)
{
    refused("recall a wall preset");
    return avip::WallSend::noNumber;
}

void Device::recallScene(const avip::Scene &scene)
{
    send(Commands::scene(scene.label));
    qInfo().noquote() << QStringLiteral("scene active ") + scene.label;
}

avip::Press Device::setAudioInput(const avip::Encoder &, avip::AudioInput)
{
    refused("choose an encoder's audio input");
    return avip::Press::notSent;
}

avip::Press Device::setVolume(const avip::Decoder &decoder, int volume)
{
    if (Json *entry = unitEntry(ports, "outputs", decoder))
        (*entry)["volumeAll"] = volume;
    return pressed(send(logged(Commands::outputVolume(decoder.name(), volume))));
}

avip::Press Device::identify(const avip::Unit &, bool, bool)
{
    refused("flash a unit's light");
    return avip::Press::notSent;
}

avip::Press Device::rebootUnit(const avip::Unit &unit, bool isEncoder)
{
    // The reboot command is for decoders; an encoder is turned down before a command is built.
    if (isEncoder) {
        refused("reboot an encoder");
        return avip::Press::notSent;
    }
    return pressed(send(Commands::reboot(unit.trueName)));
}

bool Device::renameUnit(const avip::Unit &, bool, const QString &)
{
    return refused("rename a unit");
}

void Device::setOption(avip::Option option, bool on)
{
    // Anything but previews lands in "audioRouting", so a further option needs a key of its own
    // here.
    viewSettings()[option == avip::Option::previews ? "showPreviews" : "audioRouting"] = on;
    keepDemoState();
    announce(DeviceChange::selection);
}

QString Device::stillAddress(const QString &ip)
{
    const QString address = Commands::previewUrl(ip, PreviewType::jpg) + QLatin1Char('?');
    return address.contains(QLatin1String("///")) ? QString() : address;
}

QString Device::previewUrl(const QString &ip) const
{
    return ip.isEmpty() ? QString() : Commands::previewUrl(ip, PreviewType::mjpeg);
}

} // namespace kelzo::kv670
