/*
 * Keeps the state of one 8x8 matrix in three maps: settings holds the last reply of each path,
 * ports the names with the routing, modes the preset names. A poll reads both paths into a copy of
 * the settings, writes the routing from there into the ports, and publishes what derive makes of
 * ports and modes. A routing command goes the other way, from the ports into the settings; it is
 * shown before it is posted and undone when the post fails. Names are not posted but go to the
 * stored record.
 */
#include "core/devices/kv638/device.h"

#include "core/common/json_read.h"
#include "core/common/value_helpers.h"
#include "core/data/device_data.h"
#include "core/devices/framework/device_record.h"
#include "core/devices/framework/login_problem.h"
#include "core/devices/framework/routed_matrix_state.h"
#include "core/devices/framework/stored_json.h"
#include "core/devices/kv638/parser.h"
#include "core/services/http/http_types.h"

#include <QCoro/QCoroTimer>
#include <QDateTime>
#include <QDebug>
#include <QPointer>

namespace kelzo::kv638 {

namespace {

// The wait before the second state request of a pass; when pause answers zero, no timer is
// started.
constexpr auto kPathGap = std::chrono::milliseconds(200);

void kv638Log(const QString &line)
{
    qInfo().noquote() << QStringLiteral("KV-638: ") + line;
}

// A field that yields no value turns into a null Json, which fails the is_object tests in
// restoreState, so the defaults stay.
Json kv638Decoded(const RequiredField<QString> &field)
{
    return storedJson(field, [](const QString &) {
               kv638Log(QStringLiteral("the stored state is unreadable and is not used"));
           }).value_or(Json());
}

// What the shared base class works by: eight ports each way, eight presets, and one fixed text
// whatever status refuses a post.
sxmatrix::StatusMatrixRow kv638Row()
{
    sxmatrix::StatusMatrixRow row = sxmatrix::StatusMatrixRow::shaped(kPorts, kPorts, kPresets);
    row.loginWrong = QStringLiteral("1");
    row.logName = QStringLiteral("KV-638: ");
    row.postRule.headers = {{"Accept", "*/*"}, {"Accept-Language", "en-US,en;q=0.9"}, {"Cache-Control", "no-cache"}, {"Pragma", "no-cache"}};
    // The page says no more either.
    row.postRule.refusedFor = [](int) { return QStringLiteral("Communication error"); };
    return row;
}

} // namespace

// The maps are filled before show, because derive reads the ports and modes. restoreState lays the
// stored maps over these defaults.
Device::Device(const FamilyServices &context) : StatusMatrixDevice(context, kv638Row())
{
    settings = defaultSettings(QString());
    ports = defaultPorts();
    modes = defaultModes();
    show(derive());
}

void Device::restoreState()
{
    // Both sides must be objects, or the default port map stays whole.
    const Json storedPorts = kv638Decoded(item.portnamelist);
    if (storedPorts.is_object() && storedPorts.value("inputs", Json()).is_object()
        && storedPorts.value("outputs", Json()).is_object())
        ports = storedPorts;
    const Json storedModes = kv638Decoded(item.modenamelist);
    if (storedModes.is_object())
        modes = storedModes;
    const Json storedSettings = kv638Decoded(item.savemodelist);
    // A map with "inputs" or "outputs" at its top has the shape of a port map, not of a state by
    // path, and is left alone.
    if (storedSettings.is_object() && !storedSettings.contains("inputs") && !storedSettings.contains("outputs")) {
        // Each path falls back to its default when the record lacks it.
        for (const char *path : {kVideoPath, kAudioPath})
            if (storedSettings.value(path, Json()).is_object())
                settings[path] = storedSettings[path];
    }
    // Runs last: the routing of the settings overrides the "in" values of the stored ports, and
    // the input lists are rebuilt from it.
    writeRoutingIntoPorts(settings, ports);
}

// Replaces the routing in the ports and leaves the names. The result is a copy of the whole map.
Json Device::parsePorts(const Json &from)
{
    writeRoutingIntoPorts(from, ports);
    return ports;
}

MatrixState Device::derive() const
{
    QList<int> feeds;
    // "in" is text counted from 1: "3" becomes feed 3, while "" (no route named) or a number
    // outside 1 to 8 becomes -1.
    for (int n = 1; n <= kPorts; ++n)
        feeds << int(json::toIntIn(json::at(ports, {"outputs", std::to_string(n), "in"}), 1, kPorts, -1));
    return routedMatrixState(portMapNames(ports, "inputs", kPorts), portMapNames(ports, "outputs", kPorts), feeds,
                             presetMapNames(modes, kPresets, QStringLiteral("Preset")));
}

// The path is taken by value because the coroutine still needs it after the request suspends. An
// empty result tells the caller to keep its last map. Only failures without an answer from the
// unit fill `unreachable`, so a bad status or an unreadable reply still counts as an answer.
QCoro::Task<std::optional<Json>> Device::readState(QString path, QString *unreachable)
{
    HttpOptions options;
    HttpResponse reply;
    try {
        reply = co_await transport().get(recordUrl(item, QLatin1Char('/') + path), options);
    } catch (const HttpError &error) {
        // A status of 500 or more comes as an error: the unit answered all the same.
        if (error.kind() == HttpErrorKind::badResponse && error.response()) {
            kv638Log(QStringLiteral("Failed to get settings with status: %1 (%2)").arg(error.response()->statusCode).arg(path));
            co_return std::nullopt;
        }
        kv638Log(QStringLiteral("Error during getSettings: ") + path + QStringLiteral(": ")
                 + loginProblemMessage(error, recordAddress(item)));
        if (unreachable)
            *unreachable = loginProblemMessage(error, recordAddress(item));
        co_return std::nullopt;
    } catch (const std::exception &error) {
        kv638Log(QStringLiteral("Error during getSettings: ") + path + QStringLiteral(": ")
                 + loginProblemMessage(error, recordAddress(item)));
        if (unreachable)
            *unreachable = loginProblemMessage(error, recordAddress(item));
        co_return std::nullopt;
    }
    if (reply.statusCode != 200) {
        kv638Log(QStringLiteral("Failed to get settings with status: %1 (%2)").arg(reply.statusCode).arg(path));
        co_return std::nullopt;
    }
    QString why;
    std::optional<Json> parsed = parseStateReply(path, reply.text(), &why);
    if (!parsed)
        kv638Log(QStringLiteral("Error during getSettings: ") + path + QStringLiteral(": ") + why + QStringLiteral("; the last state is kept"));
    co_return parsed;
}

// Reads into a copy, so the settings stay whole while the requests run and nothing read is kept
// when keepPass answers false. self is tested after each wait, since the device may be gone by
// then.
QCoro::Task<> Device::pollPass(PollPass pass)
{
    QPointer<Device> self(this);
    Json read = settings;
    QString unreachable;
    for (const char *name : {kVideoPath, kAudioPath}) {
        const QString path = QLatin1String(name);
        if (path != QLatin1String(kVideoPath))
            if (const auto wait = transport().pause(kPathGap); wait.count() > 0) {
                co_await QCoro::sleepFor(wait);
                if (!self)
                    co_return;
            }
        std::optional<Json> got = co_await readState(path, &unreachable);
        if (!self)
            co_return;
        // A path that failed keeps its last map.
        if (got)
            read[name] = std::move(*got);
    }
    setReach(unreachable.isEmpty() ? DeviceReach::reachable : DeviceReach::unreachable, unreachable);
    if (!keepPass(pass))
        co_return;
    // Compared before the settings are replaced, or the difference would be lost. Routing travels
    // with publish, but the audio source is not part of what derive builds, so it needs its own
    // signal.
    const bool audioChanged = read[kAudioPath] != settings[kAudioPath];
    settings = read;
    writeRoutingIntoPorts(settings, ports);
    markAnswered();
    publish(pass, derive());
    if (audioChanged)
        Q_EMIT changed(DeviceChange::status);
}

// The flag is turned round for postBody: withCookie false, as the preset commands use it, passes
// true.
QCoro::Task<Outcome> Device::post(QString path, QString body, bool withCookie)
{
    kv638Log(QStringLiteral("post: ") + body + QStringLiteral(", ") + path + QStringLiteral(", ") + recordAddress(item));
    sxmatrix::SxPost form;
    form.path = std::move(path);
    form.body = std::move(body);
    co_return co_await postBody(std::move(form), !withCookie);
}

int Device::audioSource() const
{
    return int(json::toIntIn(json::at(settings, {kAudioPath, "dec"}), 0, kAudioMute, -1));
}

// The value counts from 0: source 1 is sent as "#audio_d iis=0 spdif=0", source 8 as 7, and 8 is
// the mute.
QCoro::Task<Outcome> Device::setAudioSource(int source)
{
    if (source < 0 || source > kAudioMute)
        co_return Outcome::failure(QStringLiteral("Choose one of the sources 1 to 8, or mute."));
    settings[kAudioPath]["dec"] = std::to_string(source);
    Q_EMIT changed(DeviceChange::status);
    const QString path = QStringLiteral("audio_set");
    const QString body = audioBody(source);
    co_return co_await post(path, body, true);
}

// Changes the ports first, copies them into the settings, posts, and puts both maps back from
// their snapshots when the post fails. An input is required, so an output cannot be switched off
// here. When no valid output is left, nothing is sent and the call succeeds.
QCoro::Task<Outcome> Device::routeOutputs(PortList outputs, std::optional<MatrixPort> input)
{
    QPointer<Device> self(this);
    if (!input || input->port < 1 || input->port > kPorts)
        co_return Outcome::failure(QStringLiteral("The KV-638 always shows an input on every output. Choose an input."));
    const std::string in = std::to_string(input->port);
    QList<int> picked;
    // Ports outside 1 to 8 drop out here; routeBody relies on that when it takes eight distinct
    // outputs as all of them.
    for (const MatrixPort &o : outputs)
        if (o.port >= 1 && o.port <= kPorts)
            picked << o.port;
    if (picked.isEmpty())
        co_return Outcome::success();
    kv638Log(QStringLiteral("apply pressed, ") + recordAddress(item));
    // Lives until the coroutine ends, so the hold covers both the post and the settling pause
    // after it.
    auto hold = std::make_shared<PollHold>(holdPolling());
    const Json portsBefore = ports;
    const Json settingsBefore = settings;
    for (const int o : picked)
        ports["outputs"][std::to_string(o)]["in"] = in;
    // The order matters: the settings take the new "in" values first, then writing them back
    // rebuilds the "out" list of each input. For outputs 2 and 5 on input 3, "o2" and "o5" become
    // "3" and input 3 lists both.
    writePortsIntoSettings(ports, settings);
    writeRoutingIntoPorts(settings, ports);
    noteLocalChange();
    publishLocal(derive());
    const QString body = routeBody(picked, input->port);
    const QString path = QStringLiteral("video_set") + QString::number(QDateTime::currentMSecsSinceEpoch());
    const Outcome sent = co_await post(path, body, true);
    if (!self)
        co_return sent;
    if (!sent) {
        // What the unit did not take is not shown as its routing.
        ports = portsBefore;
        settings = settingsBefore;
        noteLocalChange();
        publishLocal(derive());
        co_return sent;
    }
    // A post for all eight outputs is the single out0 line and finishes without a pause; lines for
    // single outputs wait kRouteSettle_ms first.
    if (!body.startsWith(QLatin1String("#video_d out0 ")))
        if (const auto wait = transport().pause(std::chrono::milliseconds(kRouteSettle_ms)); wait.count() > 0) {
            co_await QCoro::sleepFor(wait);
            if (!self)
                co_return sent;
        }
    kv638Log(QStringLiteral("apply done, ") + recordAddress(item));
    co_return sent;
}

// No map is changed here, so a recalled routing reaches the ports when a poll reads it.
QCoro::Task<Outcome> Device::presetCommand(int number, bool save)
{
    co_return co_await post(QStringLiteral("video.set"), presetBody(number, save), false);
}

QCoro::Task<Outcome> Device::setPresetAliases(PresetNames given)
{
    // All names are checked before the first is written, so a refused call leaves the modes as
    // they were.
    for (auto it = given.cbegin(); it != given.cend(); ++it) {
        if (it.key() < 1 || it.key() > kPresets)
            co_return Outcome::failure(QStringLiteral("The KV-638 has presets 1 to %1 only.").arg(kPresets));
        if (it.value().trimmed().isEmpty())
            co_return Outcome::failure(QStringLiteral("Preset name is empty."));
    }
    for (auto it = given.cbegin(); it != given.cend(); ++it) {
        Json &slot = modes[std::to_string(it.key())];
        // An existing slot keeps its "data", as only the name is replaced; a slot that is no
        // object starts with an empty one.
        if (!slot.is_object())
            slot = Json{{"data", Json::object()}};
        slot["name"] = it.value().trimmed().toStdString();
    }
    show(derive());
    Q_EMIT changed(DeviceChange::presets);
    co_await storeDeviceRecord(*this);
    co_return Outcome::success();
}

QCoro::Task<Outcome> Device::setPortNames(QStringList inputs, QStringList outputs)
{
    // The loop below reads indexes 0 to 7 of both lists without a further check, so both must hold
    // exactly eight names; inputs[0] names port "1".
    if (inputs.size() != kPorts || outputs.size() != kPorts)
        co_return Outcome::failure(QStringLiteral("The KV-638 needs eight input and eight output names."));
    for (int n = 1; n <= kPorts; ++n) {
        ports["inputs"][std::to_string(n)]["name"] = inputs[n - 1].toStdString();
        ports["outputs"][std::to_string(n)]["name"] = outputs[n - 1].toStdString();
    }
    noteLocalChange();
    publishLocal(derive());
    co_await storeDeviceRecord(*this);
    co_return Outcome::success();
}

} // namespace kelzo::kv638
