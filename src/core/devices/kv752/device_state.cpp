#include "core/devices/kv752/device.h"

#include "core/common/json_read.h"
#include "core/common/line_session.h"
#include "core/devices/kv752/kvy_protocol.h"
#include "core/devices/kv752/kvy_units.h"
#include "core/devices/kv752/refresh_system.h"

#include <QDebug>
#include <QPointer>

namespace kelzo::kv752 {

namespace {

const Json &listAt(const Json &ports, const char *key)
{
    static const Json none = Json::array();
    return ports.is_object() && ports.contains(key) && ports[key].is_array() ? ports[key] : none;
}

bool shownInList(const Json &entry)
{
    return !(entry.contains("show") && entry["show"].is_boolean() && !entry["show"].get<bool>());
}

std::optional<QString> textIfPresent(const Json &record, const char *key)
{
    return record.contains(key) ? std::optional<QString>(json::memberLooseText(record, key)) : std::nullopt;
}

QString setTextOr(const Json &record, const char *key, const QString &otherwise = QString())
{
    return isSetText(record, key) ? json::memberLooseText(record, key) : otherwise;
}

bool optionOn(const Json &settings, const char *key)
{
    if (!settings.is_object() || !settings.contains("settings") || !settings["settings"].is_object())
        return false;
    const Json &options = settings["settings"];
    return options.contains(key) && options[key].is_boolean() && options[key].get<bool>();
}

void readUnit(const Json &record, bool encoder, avip::Unit &unit)
{
    unit.alias = json::memberLooseText(record, "aliasName");
    unit.trueName = json::memberLooseText(record, "trueName");
    unit.ip = json::memberLooseText(record, "ip");
    unit.number = resolveUnitId(record, encoder);
    unit.shown = shownInList(record);
}

avip::Encoder encoderOf(const Json &record)
{
    avip::Encoder encoder;
    readUnit(record, true, encoder);
    for (const char *key : {"tx", "txName"})
        if (record.contains(key))
            encoder.sourceNames << json::memberLooseText(record, key);
    const QString still = json::memberLooseText(record, "txIp");
    encoder.stillIp = still.isEmpty() ? encoder.ip : still;
    encoder.audioSource = textIfPresent(record, "audioSource");
    return encoder;
}

avip::Decoder decoderOf(const Json &record)
{
    avip::Decoder decoder;
    readUnit(record, false, decoder);
    decoder.matrix = textIfPresent(record, "inputMatrix");
    decoder.video = textIfPresent(record, "inputVideo");
    decoder.audio = textIfPresent(record, "inputAudio");
    // A reading the decoder gave in another form counts as full volume.
    if (record.contains("volumeAll"))
        decoder.volume = int(json::toIntIn(record["volumeAll"], 0, 100, 100, json::Beyond::clamp));
    decoder.wallName = setTextOr(record, "videoWallName");
    return decoder;
}

avip::Wall wallOf(const Json &record)
{
    avip::Wall wall;
    wall.name = json::memberLooseText(record, "videoWallName");
    wall.label = json::memberLooseText(record, "name");
    wall.handle = setTextOr(record, "wallHandle");
    wall.preset = isSetText(record, "preset") ? padSlotId(json::memberLooseText(record, "preset")) : QString();
    wall.window = setTextOr(record, "window");
    wall.source = textIfPresent(record, "tx");
    wall.sourceName = textIfPresent(record, "txName");
    if (record.contains("rx") && record["rx"].is_array())
        for (const Json &row : record["rx"]) {
            QStringList cells;
            if (row.is_array())
                for (const Json &cell : row)
                    cells << json::looseText(cell);
            wall.rows << cells;
        }
    wall.shown = shownInList(record);
    return wall;
}

avip::Scene sceneOf(const Json &record)
{
    avip::Scene scene;
    scene.slot = padSlotId(record.contains("presetId") ? json::memberLooseText(record, "presetId") : json::memberLooseText(record, "name"));
    scene.label = record.contains("name") ? json::memberLooseText(record, "name") : QStringLiteral("Preset ") + scene.slot;
    scene.shown = shownInList(record);
    return scene;
}

// A port list to change in place; nullptr when the ports have none.
Json *liveList(Json &ports, const char *key)
{
    return ports.is_object() && ports.contains(key) && ports[key].is_array() ? &ports[key] : nullptr;
}

const char *modeText(avip::RouteMode mode)
{
    switch (mode) {
    case avip::RouteMode::video: return "video";
    case avip::RouteMode::audio: return "audio";
    case avip::RouteMode::all: break;
    }
    return "matrix";
}

// The two-digit form of a wall handle, preset or window; nothing when the
// text has no digits (a wall known only by a name), since the controller
// would read its words as more of the command.
std::optional<QString> wallNumber(const QString &text)
{
    const QString padded = padSlotId(text);
    if (padded.isEmpty() || !std::all_of(padded.cbegin(), padded.cend(), [](QChar c) { return c.isDigit(); }))
        return std::nullopt;
    return padded;
}

} // namespace

avip::ControllerState Device::controllerState() const
{
    avip::ControllerState state;
    for (const Json &record : listAt(ports, "inputs"))
        if (record.is_object())
            state.encoders << encoderOf(record);
    for (const Json &record : listAt(ports, "outputs"))
        if (record.is_object())
            state.decoders << decoderOf(record);
    for (const Json &record : listAt(ports, "videoWalls"))
        if (record.is_object())
            state.walls << wallOf(record);
    for (const Json &record : listAt(ports, "scenes"))
        if (record.is_object())
            state.scenes << sceneOf(record);
    state.previews = optionOn(settings, "showPreviews");
    state.audioRouting = optionOn(settings, "audioRouting");
    state.demo = item.isDemo();
    return state;
}

void Device::portsFromSettings(const Json &before)
{
    ports = parsePorts(settings);
    if (settings != before)
        announce(DeviceChange::status);
}

QCoro::Task<> Device::pullAll()
{
    QPointer<Device> self(this);
    // A page opened from a record alone (the demo home opens its samples so)
    // starts from what the record kept and connects before it reads.
    if (!m_restored)
        restoreFromRecord();
    if (!m_session->isGreeted() && m_session->reconnectEnabled()) {
        configureSession();
        m_session->connectNow();
        co_await m_session->waitGreeted(5000);
        if (!self)
            co_return;
    }
    const Json before = settings;
    co_await refreshSettings(false);
    if (!self)
        co_return;
    portsFromSettings(before);
}

QList<avip::Unit> Device::namedUnits(bool encoders) const
{
    QList<avip::Unit> units;
    for (const Json &record : nameableUnits(encoders)) {
        avip::Unit unit;
        readUnit(record, encoders, unit);
        units << unit;
    }
    return units;
}

QString Device::nameAsKept(const QString &name)
{
    return sanitizeKvyUnitName(name);
}

QCoro::Task<int> Device::applyUnitRenames(QList<UnitRename> renames)
{
    QList<UnitNameEdit> edits;
    for (const UnitRename &rename : std::as_const(renames))
        for (const Json &record : nameableUnits(rename.encoder))
            if (resolveUnitId(record, rename.encoder) == rename.unit.number) {
                edits.append({record, rename.encoder, rename.newName});
                break;
            }
    co_return co_await applyUnitNameEdits(edits);
}

avip::Press Device::sendLogged(const QString &command)
{
    qInfo().noquote() << QStringLiteral("KV752: ") + command;
    return writeCommand(command);
}

Json *Device::unitRecord(bool encoder, const avip::Unit &unit)
{
    Json *list = liveList(ports, encoder ? "inputs" : "outputs");
    if (!list)
        return nullptr;
    for (const QString &name : {unit.trueName, unit.alias}) {
        if (name.isEmpty())
            continue;
        for (Json &record : *list)
            if (record.is_object() && json::memberLooseText(record, name == unit.trueName ? "trueName" : "aliasName") == name)
                return &record;
    }
    return nullptr;
}

bool Device::route(avip::RouteMode mode, const QString &decoder, const QString &encoder)
{
    return m_refresh->routeImmediate(QString::fromLatin1(modeText(mode)), decoder, encoder);
}

bool Device::pickSource(avip::RouteMode mode, const QString &decoder, const avip::Encoder &encoder)
{
    if (!route(mode, decoder, encoder.name()))
        return false;
    Json *record = nullptr;
    if (Json *outputs = liveList(ports, "outputs"))
        for (Json &output : *outputs)
            if (output.is_object() && (json::memberLooseText(output, "aliasName") == decoder || json::memberLooseText(output, "trueName") == decoder)) {
                record = &output;
                break;
            }
    if (!record)
        return true;
    // The route shows the encoder by the name it went out with; the decoder
    // takes its video (and with all of it, its audio) from the encoder's alias.
    const Json alias = encoder.alias.isEmpty() ? Json() : Json(encoder.alias);
    if (mode != avip::RouteMode::audio)
        (*record)["txName"] = encoder.trueName.isEmpty() ? Json() : Json(encoder.trueName);
    if (mode == avip::RouteMode::all) {
        (*record)["inputVideo"] = alias;
        (*record)["inputAudio"] = alias;
    }
    announce(DeviceChange::routes);
    return true;
}

avip::WallSend Device::setWallSource(const QString &wallName, const avip::Encoder &encoder)
{
    if (!encoder.number) {
        qInfo().noquote() << QStringLiteral("KV752: cannot resolve ENC id for wall source ") + encoder.name();
        return avip::WallSend::noEncoder;
    }
    Json *wall = nullptr;
    if (Json *walls = liveList(ports, "videoWalls"))
        for (Json &candidate : *walls)
            if (!wallName.isEmpty() && candidate.is_object()
                && (json::memberLooseText(candidate, "videoWallName") == wallName || json::memberLooseText(candidate, "name") == wallName
                    || json::memberLooseText(candidate, "wallHandle") == wallName)) {
                wall = &candidate;
                break;
            }
    const Json none = Json::object();
    const Json &record = wall ? *wall : none;
    const std::optional<QString> handle = wallNumber(setTextOr(record, "wallHandle", wallName));
    const std::optional<QString> preset = wallNumber(setTextOr(record, "preset", QStringLiteral("01")));
    const std::optional<QString> window = wallNumber(setTextOr(record, "window", QStringLiteral("01")));
    if (!handle || !preset || !window) {
        qInfo().noquote() << QStringLiteral("KV752: wall without a number, nothing sent: ") + wallName;
        return avip::WallSend::noNumber;
    }
    sendLogged(buildWallSource(*encoder.number, *preset, *handle, *window));
    sendLogged(buildApplyWall(*preset, *handle));
    // The wall shows the new source only once the controller was told it.
    if (wall && isSetText(*wall, "videoWallName"))
        (*wall)["tx"] = encoder.alias.isEmpty() ? Json() : Json(encoder.alias);
    announce(DeviceChange::switches);
    return avip::WallSend::sent;
}

avip::WallSend Device::recallWallPreset(const QString &wallName, const QString &preset)
{
    const avip::ControllerState state = controllerState();
    const avip::Wall *wall = state.wallNamed(wallName);
    QString handleText = wallName;
    if (wall)
        handleText = !wall->handle.isEmpty() ? wall->handle : avip::namesSomething(wall->name) ? wall->name : QStringLiteral("01");
    const std::optional<QString> handle = wallNumber(handleText);
    const std::optional<QString> slot = wallNumber(preset);
    if (!handle || !slot) {
        qInfo().noquote() << QStringLiteral("KV752: wall without a number, nothing sent: ") + wallName;
        return avip::WallSend::noNumber;
    }
    sendLogged(buildApplyWall(*slot, *handle));
    return avip::WallSend::sent;
}

void Device::recallScene(const avip::Scene &scene)
{
    // The controller recalls a matrix preset by storing its slot and applying it, in this order.
    sendLogged(buildCreateMatrixPreset(scene.slot));
    sendLogged(buildApplyMatrixPreset(scene.slot));
}

avip::Press Device::setAudioInput(const avip::Encoder &encoder, avip::AudioInput input)
{
    if (!encoder.number) {
        qInfo().noquote() << QStringLiteral("KV752: cannot resolve ENC for audio source");
        return avip::Press::notSent;
    }
    Json record = {{"encId", *encoder.number}};
    return setEncAudioSource(input == avip::AudioInput::analog ? QStringLiteral("ANALOG") : QStringLiteral("HDMI"), record);
}

avip::Press Device::setVolume(const avip::Decoder &decoder, int volume)
{
    if (!decoder.number) {
        qInfo().noquote() << QStringLiteral("KV752: cannot resolve DEC id for volume on ") + decoder.name();
        return avip::Press::notSent;
    }
    if (Json *record = unitRecord(false, decoder))
        (*record)["volumeAll"] = volume;
    return sendLogged(buildDecVolume(*decoder.number, volume));
}

avip::Press Device::identify(const avip::Unit &unit, bool isEncoder, bool flash)
{
    if (!unit.number) {
        qInfo().noquote() << QStringLiteral("KV752: cannot resolve id for LED on ") + unit.name();
        return avip::Press::notSent;
    }
    return sendLogged(isEncoder ? buildEncLed(*unit.number, flash) : buildDecLed(*unit.number, flash));
}

avip::Press Device::rebootUnit(const avip::Unit &unit, bool isEncoder)
{
    if (!unit.number) {
        qInfo().noquote() << QStringLiteral("KV752: cannot resolve id for reboot");
        return avip::Press::notSent;
    }
    return sendLogged(isEncoder ? buildEncReboot(*unit.number) : buildDecReboot(*unit.number));
}

bool Device::renameUnit(const avip::Unit &unit, bool isEncoder, const QString &name)
{
    Json *live = unitRecord(isEncoder, unit);
    Json record = live ? *live : Json{{"aliasName", unit.alias}, {"trueName", unit.trueName}};
    return renameUnit(isEncoder, name, record);
}

void Device::setOption(avip::Option option, bool on)
{
    if (!settings.contains("settings") || !settings["settings"].is_object())
        settings["settings"] = Json::object();
    settings["settings"][option == avip::Option::previews ? "showPreviews" : "audioRouting"] = on;
    announce(DeviceChange::selection);
}

QString Device::previewUrl(const QString &ip) const
{
    return buildPreviewRtspUrl(ip);
}

} // namespace kelzo::kv752
