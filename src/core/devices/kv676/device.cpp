/*
 * Keeps one status record, m_status, as the working state of a 16x16 matrix and turns actions on
 * it into command lines. A route or switch action checks its arguments, edits m_status, calls
 * changedLocally and only then posts its line, so the shown state changes before the matrix
 * answers. take() rebuilds the stored maps settings, ports and modes from m_status, and derive()
 * builds the shown state from the same record plus the preset names in modes. A polled status
 * comes in through takeStatus and goes through take() too. Presets 9 to 16 live only in modes, so
 * modes must be loaded before take() runs.
 */
#include "core/devices/kv676/device.h"

#include "core/common/value_helpers.h"
#include "core/data/device_data.h"
#include "core/devices/framework/device_record.h"
#include "core/devices/framework/routed_matrix_state.h"
#include "core/devices/framework/stored_json.h"
#include "core/devices/kinds/status_matrix/status_record_json.h"
#include "core/devices/kv676/app_preset_sender.h"

#include <QDebug>
#include <QPointer>

namespace kelzo::kv676 {

using sxmatrix::SxCommandLine;

namespace {

const QString kPortsOnly = QStringLiteral("The matrix has ports 1 to 16 only.");

// An unreadable field is logged under the device's tag and becomes null JSON, so loading goes on
// and the caller decides which status stands in for it.
Json kv676Decoded(const DeviceItem &item, const RequiredField<QString> &field)
{
    return storedJson(field, [&item](const QString &why) {
               qInfo().noquote() << QStringLiteral("The stored state of ") + (item.tag.isSet() ? item.tag.get() : QString())
                                        + QStringLiteral(" is unreadable: ") + why;
           }).value_or(Json());
}

// The entries are keyed by number as text, "1" to "16". The object check comes first because
// value() throws on JSON that is not an object; a missing entry reads as an empty object.
Json kv676Entry(const Json &modes, int number)
{
    return modes.is_object() ? modes.value(std::to_string(number), Json::object()) : Json::object();
}

// The row counts all sixteen presets, while kv676Scenes limits the scenes to the eight the matrix
// itself keeps.
sxmatrix::StatusMatrixRow kv676Row()
{
    return sxmatrix::StatusMatrixRow::shaped(kPorts, kPorts, kPresets);
}

sxmatrix::SceneRow kv676Scenes()
{
    return {QStringLiteral("The matrix always shows an input on every output. Choose an input."), kDevicePresets,
            QStringLiteral("The matrix keeps the presets 1 to 8.")};
}

} // namespace

// The record is not consulted here, so the empty kind id selects the KV-676 defaults until
// restoreState builds the status again for the real model. The presets are filled before take(),
// which merges the status names into them.
Device::Device(const FamilyServices &context)
    : SceneMatrixDevice(context, kv676Row(), kv676Scenes()), m_status(defaultStatus(modelOf(QString())))
{
    modes = storedPresets(QString());
    take(m_status);
    show(derive());
}

const Model &Device::model() const
{
    return modelOf(item.kvId.isSet() ? item.kvId.get() : QString());
}

const sxmatrix::SxDialect *Device::statusDialect() const
{
    return &sxmatrix::dialect(model().family);
}

void Device::restoreState()
{
    // Starting from the defaults of the record's own model gives the status the groups of that
    // model, even when nothing stored can be used.
    sxmatrix::SxStatusRecord status = defaultStatus(model());
    // Only the KV-684 opens on the state it was left in; the KV-676 waits for its first answer.
    if (model().arc)
        if (const std::optional<sxmatrix::SxStatusRecord> stored = statusFromSettings(model(), kv676Decoded(item, item.savemodelist)))
            status = *stored;
    // Must come before take(): presetsOf carries the entries 9 to 16 and every preset's data over
    // from modes. The names of presets 1 to 8 read here are then replaced by those in the status.
    modes = storedPresets(item.modenamelist.isSet() ? item.modenamelist.get() : QString());
    take(status);
}

// Without a usable stored status m_status stays as it is, unlike in restoreState, which falls back
// to the defaults; the presets are read again in both cases.
void Device::readStoredState()
{
    // The KV-676 opens without the stored status only because it waits for
    // the matrix; the status another writer stored after is kept like the KV-684's.
    if (const std::optional<sxmatrix::SxStatusRecord> stored = statusFromSettings(model(), kv676Decoded(item, item.savemodelist)))
        m_status = *stored;
    modes = storedPresets(item.modenamelist.isSet() ? item.modenamelist.get() : QString());
    take(m_status);
}

// The record passes through takenStatus first so that the raw "name" group is not kept in m_status
// or written into settings.
bool Device::takeStatus(const sxmatrix::SxStatusRecord &status)
{
    take(takenStatus(status));
    return true;
}

// The one place where settings, ports and modes are rebuilt, which keeps the three in step with
// m_status. Callers may pass m_status itself after editing it in place. The old modes go into
// presetsOf, since the status knows nothing of the snapshots.
void Device::take(const sxmatrix::SxStatusRecord &status)
{
    m_status = status;
    settings = sxmatrix::statusRecordToJson(m_status);
    ports = portsOf(m_status);
    modes = presetsOf(m_status, modes);
}

// Call this after each direct edit of m_status or modes. It rebuilds the stored maps before
// publishing, and adds the status flag to whatever change the caller names.
void Device::changedLocally(DeviceChanges what)
{
    take(m_status);
    publishLocal(derive());
    announce(what | DeviceChange::status);
}

// The maps are rebuilt first so that the base class works with the current m_status and not with
// maps from an earlier take().
void Device::writeStateIntoRecord()
{
    take(m_status);
    MatrixDevice::writeStateIntoRecord();
}

MatrixState Device::derive() const
{
    const QList<int> routes = m_status.group(QStringLiteral("source_mx"));
    QList<int> feeds;
    // The status counts inputs from 0 and the shown state from 1, so a stored 4 becomes feed 5. An
    // output without a stored route reads as -1 and becomes feed 0.
    for (int o = 1; o <= kPorts; ++o)
        feeds << routes.value(o - 1, -1) + 1;
    QStringList presets;
    for (int p = 1; p <= kDevicePresets; ++p)
        presets << jsonText(kv676Entry(modes, p), "name");
    return routedMatrixState(statusNames(m_status, QStringLiteral("inputs"), QStringLiteral("Input"), kPorts),
                             statusNames(m_status, QStringLiteral("outputs"), QStringLiteral("Output"), kPorts), feeds, presets);
}

// Only the value 1 means on here, whereas outputOn takes any value but 0. A missing value counts
// as on in both.
bool Device::inputOn(int input) const
{
    return m_status.value(QStringLiteral("onoff_in"), input - 1, 1) == 1;
}

bool Device::outputOn(int output) const
{
    return m_status.value(QStringLiteral("onoff_out"), output - 1, 1) != 0;
}

// A missing group or port counts as off, the opposite of the video switches.
bool Device::audioOn(AudioSwitch which, int output) const
{
    const QString group = which == AudioSwitch::hdmi  ? QStringLiteral("audio_hdmi_onoff")
                          : which == AudioSwitch::dec ? QStringLiteral("audio_dec_onoff")
                                                      : QStringLiteral("audio_arc_onoff");
    return m_status.value(group, output - 1, 0) != 0;
}

int Device::audioSource(int output) const
{
    // The group name differs by model, so it comes from the model. A value outside 0 to 16, such
    // as 17, is reported as -1 just like a missing one.
    const int source = m_status.value(QLatin1String(model().sourceGroup), output - 1, -1);
    return source >= 0 && source <= kAutoSource ? source : -1;
}

QStringList Device::edidNames() const
{
    return statusNames(m_status, QStringLiteral("edids"), QStringLiteral("EDID"), kEdidSlots);
}

// The list has seventeen entries and value() returns empty text for an index outside it, so input
// 0 gives an empty name instead of a crash.
QString Device::currentEdid(int input) const
{
    return statusNames(m_status, QStringLiteral("currentEdid"), QStringLiteral("EDID"), kPorts + 1).value(input - 1);
}

QList<AppPreset> Device::appPresets() const
{
    QList<AppPreset> list;
    for (int n = kDevicePresets + 1; n <= kPresets; ++n) {
        const Json entry = kv676Entry(modes, n);
        const Json data = entry.is_object() ? entry.value("data", Json()) : Json();
        // A preset counts as saved only when its data is non-empty text, the form saveAppPreset
        // writes. The empty object that clearAppPreset and the defaults use therefore reads as not
        // saved.
        list.append({n, jsonText(entry, "name"), data.is_string() && !data.get<std::string>().empty()});
    }
    return list;
}

// Both texts are taken by value so that the coroutine owns them while the post is suspended.
QCoro::Task<Outcome> Device::sendLine(QString path, QString line)
{
    sxmatrix::SxPost form;
    form.path = std::move(path);
    form.body = std::move(line);
    form.only200 = true;
    co_return co_await postBody(std::move(form), true);
}

// Sets one port, counted from 1, or all sixteen in every group of that name. A group the status
// lacks, or a port beyond its list, changes nothing. It edits m_status only, so changedLocally has
// to follow.
void Device::putAt(const QString &group, int port, int value)
{
    for (auto &[name, values] : m_status.groups) {
        if (name != group)
            continue;
        if (port == kAllPorts)
            values = QList<int>(kPorts, value);
        else if (port >= 1 && port <= values.size())
            values[port - 1] = value;
    }
}

// Routing input 5 to output 3 stores 4 at index 2 of source_mx and sends source 4 in the line. The
// new route is shown before the post, and nothing here takes it back when the post fails.
QCoro::Task<Outcome> Device::routeOutput(int output, int input)
{
    const std::optional<int> out = wirePort(output);
    if (!out || input < 1 || input > kPorts)
        co_return Outcome::failure(kPortsOnly);
    putAt(QStringLiteral("source_mx"), output, input - 1);
    changedLocally(DeviceChange::routes);
    const QString line = SxCommandLine(QStringLiteral("#video_d out") + QString::number(*out)).set(QStringLiteral("source"), input - 1).text();
    co_return co_await sendLine(QStringLiteral("video_set"), line);
}

// Takes a single output only, not kAllPorts, and changes no state. The input is read from m_status
// at the time of the call, so a route changed since the snapshot was loaded is the one sent. A
// missing route is sent as 0, the first input.
QCoro::Task<Outcome> Device::resendRoute(int output)
{
    if (output < 1 || output > kPorts)
        co_return Outcome::failure(kPortsOnly);
    const int input = m_status.value(QStringLiteral("source_mx"), output - 1, 0);
    const QString line = SxCommandLine(QStringLiteral("#video_d out") + QString::number(output - 1)).set(QStringLiteral("source"), input).text();
    co_return co_await sendLine(QStringLiteral("video_set"), line);
}

QCoro::Task<Outcome> Device::setOutputOn(int output, bool on)
{
    const std::optional<int> out = wirePort(output);
    if (!out)
        co_return Outcome::failure(kPortsOnly);
    putAt(QStringLiteral("onoff_out"), output, on ? 1 : 0);
    changedLocally();
    const QString line = SxCommandLine(QStringLiteral("#video_d out") + QString::number(*out)).set(QStringLiteral("onoff"), on ? 1 : 0).text();
    co_return co_await sendLine(QStringLiteral("output.set"), line);
}

QCoro::Task<Outcome> Device::setInputOn(int input, bool on)
{
    const std::optional<int> in = wirePort(input);
    if (!in)
        co_return Outcome::failure(kPortsOnly);
    putAt(QStringLiteral("onoff_in"), input, on ? 1 : 0);
    changedLocally();
    const QString line = SxCommandLine(QStringLiteral("#video_d in") + QString::number(*in)).set(QStringLiteral("onoff"), on ? 1 : 0).text();
    co_return co_await sendLine(QStringLiteral("video.set"), line);
}

QCoro::Task<Outcome> Device::setInputEdid(int input, int slot)
{
    const std::optional<int> in = wirePort(input);
    if (!in || slot < 0 || slot >= kEdidSlots)
        co_return Outcome::failure(QStringLiteral("Choose one of the 24 EDIDs for inputs 1 to 16."));
    QStringList current = statusNames(m_status, QStringLiteral("currentEdid"), QStringLiteral("EDID"), kPorts + 1);
    // The status keeps the name of the EDID in use, not its slot: slot 0 under default names puts
    // "EDID1" into the entry of the chosen input. The range check above is what makes this index
    // valid.
    const QString name = edidNames()[slot];
    for (int i = 1; i <= kPorts; ++i)
        if (input == kAllPorts || input == i)
            current[i - 1] = name;
    (*m_status.names)[QStringLiteral("currentEdid")] = current;
    changedLocally();
    const QString line = SxCommandLine(QStringLiteral("#edid_d in") + QString::number(*in)).set(QStringLiteral("source"), slot).text();
    co_return co_await sendLine(QStringLiteral("input.set"), line);
}

// The ARC switch is refused on a model without it before any state changes.
QCoro::Task<Outcome> Device::setAudioSwitch(AudioSwitch which, int output, bool on)
{
    const std::optional<int> out = wirePort(output);
    if (!out || (which == AudioSwitch::arc && !model().arc))
        co_return Outcome::failure(kPortsOnly);
    const QString dec = QStringLiteral("audio_dec_onoff");
    const QString arc = QStringLiteral("audio_arc_onoff");
    QString key;
    if (which == AudioSwitch::hdmi) {
        putAt(QStringLiteral("audio_hdmi_onoff"), output, on ? 1 : 0);
        key = QLatin1String(model().hdmiWord);
    } else {
        putAt(which == AudioSwitch::dec ? dec : arc, output, on ? 1 : 0);
        // ARC and analog audio exclude each other on the KV-684: turning analog on for output 2
        // stores 1 in audio_dec_onoff and 0 in audio_arc_onoff at index 1. Turning one off leaves
        // the other alone.
        if (on && model().arc)
            putAt(which == AudioSwitch::dec ? arc : dec, output, 0);
        key = which == AudioSwitch::dec ? QStringLiteral("onoff_analog") : QStringLiteral("onoff_arc");
    }
    changedLocally();
    const QString line = SxCommandLine(QStringLiteral("#audio_d out") + QString::number(*out)).set(key, on ? 1 : 0).text();
    co_return co_await sendLine(QStringLiteral("output.set"), line);
}

// Sources 0 to 15 are inputs 1 to 16, and 16 is Auto. Both the status group and the key in the
// line depend on the model.
QCoro::Task<Outcome> Device::setAudioSource(int output, int source)
{
    const std::optional<int> out = wirePort(output);
    if (!out || source < 0 || source > kAutoSource)
        co_return Outcome::failure(QStringLiteral("Choose an input or Auto for outputs 1 to 16."));
    putAt(QLatin1String(model().sourceGroup), output, source);
    changedLocally();
    const QString line = SxCommandLine(QStringLiteral("#audio_d out") + QString::number(*out)).set(QLatin1String(model().sourceWord), source).text();
    co_return co_await sendLine(QStringLiteral("output.set"), line);
}

QList<PresetAliases::Alias> Device::presetAliases() const
{
    QList<Alias> list;
    for (int p = 1; p <= kPresets; ++p)
        list.append({p, QStringLiteral("Preset %1").arg(p), jsonText(kv676Entry(modes, p), "name"), true});
    return list;
}

// A number out of range, a blank name and an unchanged name all count as success and send nothing,
// so a caller can pass a whole list without filtering it.
QCoro::Task<Outcome> Device::renamePreset(int number, QString name)
{
    QPointer<Device> self(this);
    name = name.trimmed();
    const std::string key = std::to_string(number);
    if (number < 1 || number > kPresets || name.isEmpty() || jsonText(kv676Entry(modes, number), "name") == name)
        co_return Outcome::success();
    QList<sxmatrix::NameLine> lines;
    if (number <= kDevicePresets) {
        // The line is built and checked before anything is changed, so a name it refuses leaves
        // the status and the presets as they were.
        const SxCommandLine line = SxCommandLine(QStringLiteral("#name scene") + QString::number(number - 1)).name(QStringLiteral("str"), name);
        if (!line.ok())
            co_return Outcome::failure(*line.problem());
        lines.append({QStringLiteral("input.set"), line.text(), QStringLiteral("preset %1").arg(number)});
        QStringList names = statusNames(m_status, QStringLiteral("presets"), QStringLiteral("Preset"), kDevicePresets);
        // The names of presets 1 to 8 must go into the status as well as into modes, because
        // changedLocally runs presetsOf, which overwrites those names in modes from the status.
        // Presets 9 to 16 keep their name in modes alone and add no line.
        names[number - 1] = name;
        (*m_status.names)[QStringLiteral("presets")] = names;
    }
    modes[key]["name"] = name;
    changedLocally(DeviceChange::presets);
    // The device can be destroyed while the record is being stored, so self is checked before any
    // member is used again.
    co_await storeDeviceRecord(*this);
    if (!self)
        co_return Outcome::failure(QStringLiteral("The page was closed."));
    co_return co_await sendNames(std::move(lines));
}

// The map is taken by value, which keeps the iterators valid across the awaits. Numbers outside 1
// to 16 are skipped without an error.
QCoro::Task<Outcome> Device::setPresetAliases(PresetNames given)
{
    QPointer<Device> self(this);
    Outcome result = Outcome::success();
    for (auto it = given.cbegin(); it != given.cend(); ++it) {
        if (it.key() < 1 || it.key() > kPresets)
            continue;
        const Outcome renamed = co_await renamePreset(it.key(), it.value());
        if (!self)
            co_return renamed;
        // Only the first failure is kept for the result; the names after it are still tried.
        if (!renamed && result)
            result = renamed;
    }
    co_return result;
}

QCoro::Task<Outcome> Device::saveAppPreset(int number)
{
    if (number <= kDevicePresets || number > kPresets)
        co_return Outcome::failure(QStringLiteral("The program keeps the presets 9 to 16."));
    // settings is the whole status as take() last built it. It is stored as encoded text, which is
    // how loadAppPreset tells a snapshot from the empty object of a cleared preset.
    modes[std::to_string(number)]["data"] = jsonEncode(settings);
    changedLocally(DeviceChange::presets);
    co_await storeDeviceRecord(*this);
    co_return Outcome::success();
}

QCoro::Task<Outcome> Device::clearAppPreset(int number)
{
    if (number <= kDevicePresets || number > kPresets)
        co_return Outcome::failure(QStringLiteral("The program keeps the presets 9 to 16."));
    modes[std::to_string(number)]["data"] = Json::object();
    changedLocally(DeviceChange::presets);
    co_await storeDeviceRecord(*this);
    co_return Outcome::success();
}

// Every check comes before m_status is replaced, so a preset that is empty, unreadable or without
// routing returns null and leaves the state untouched.
std::unique_ptr<AppPresetSender> Device::loadAppPreset(int number)
{
    const std::string key = std::to_string(number);
    if (number <= kDevicePresets || number > kPresets || !modes[key].is_object())
        return nullptr;
    const Json data = modes[key].value("data", Json());
    if (!data.is_string() || data.get<std::string>().empty()) {
        qInfo().noquote() << QStringLiteral("no data at ") + QString::fromStdString(data.dump());
        return nullptr;
    }
    Json snapshot;
    try {
        snapshot = jsonDecode(QString::fromStdString(data.get<std::string>()));
    } catch (const std::exception &error) {
        qInfo().noquote() << QStringLiteral("The snapshot of preset %1 is unreadable: ").arg(number) + QString::fromUtf8(error.what());
        return nullptr;
    }
    const std::optional<sxmatrix::SxStatusRecord> status = statusFromSettings(model(), snapshot);
    if (!status)
        return nullptr;
    // The snapshot replaces the whole status, with its names, switches and audio, and not just the
    // routes the sender goes on to send.
    m_status = *status;
    changedLocally(DeviceChange::routes);
    return std::make_unique<AppPresetSender>(this, resendPace);
}

QCoro::Task<Outcome> Device::setPortNames(QStringList inputs, QStringList outputs)
{
    if (inputs.size() != kPorts || outputs.size() != kPorts)
        co_return Outcome::failure(QStringLiteral("The matrix needs sixteen input and sixteen output names."));
    QList<sxmatrix::NameLine> lines;
    // The lines come from comparing the current names with the new ones, so this must run before
    // the names in m_status are replaced. A refused name returns here with nothing changed.
    if (const auto problem = portNameLines(statusNames(m_status, QStringLiteral("inputs"), QStringLiteral("Input"), kPorts), inputs,
                                      statusNames(m_status, QStringLiteral("outputs"), QStringLiteral("Output"), kPorts), outputs,
                                      QStringLiteral("input.set"), QStringLiteral("input.set"), lines))
        co_return Outcome::failure(*problem);
    (*m_status.names)[QStringLiteral("inputs")] = inputs;
    (*m_status.names)[QStringLiteral("outputs")] = outputs;
    changedLocally(DeviceChange::names);
    co_return co_await sendNames(std::move(lines));
}

} // namespace kelzo::kv676
