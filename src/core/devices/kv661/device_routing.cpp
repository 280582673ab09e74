// Routing and presets of the KV-661: the change shows at once, then goes to the matrix.
#include "core/devices/kv661/device.h"

#include "core/devices/framework/store_record.h"
#include "core/matrix/name_rules.h"

#include <QPointer>

namespace kelzo::kv661 {

Json &Device::routing()
{
    Json &list = settings[kRoutingKey];
    if (!list.is_array())
        list = Json::array();
    while (int(list.size()) < outputCount())
        list.push_back(kUnrouted);
    return list;
}

void Device::showRouting(const std::function<void(Json &list)> &change)
{
    change(routing());
    ports = parsePorts(settings);
    publishLocal(derive());
}

QCoro::Task<Outcome> Device::route(int output, int input)
{
    if (output < 1 || output > outputCount())
        co_return Outcome::failure(QStringLiteral("Choose an output from 1 to %1.").arg(outputCount()));
    if (input < 1 || input > inputCount())
        co_return Outcome::failure(QStringLiteral("Choose an input from 1 to %1.").arg(inputCount()));
    showRouting([output, input](Json &list) { list[size_t(output - 1)] = input - 1; });
    Json parameters{{"in", input - 1}, {"out", output - 1}};
    co_return co_await sendCommand(QStringLiteral("switchSource"), parameters, QStringLiteral("Routing"));
}

QCoro::Task<Outcome> Device::unroute(int output)
{
    if (output < 1 || output > outputCount())
        co_return Outcome::failure(QStringLiteral("Choose an output from 1 to %1.").arg(outputCount()));
    showRouting([output](Json &list) { list[size_t(output - 1)] = kUnrouted; });
    const QString path = QStringLiteral("get_json_cmd.php?cmd=o2ox&prm=%1,%1,").arg(output);
    const bool sent = co_await getRequest(path);
    co_return sent ? Outcome::success() : Outcome::failure(unreachable(QStringLiteral("Disconnecting the output")));
}

QCoro::Task<Outcome> Device::allToAll()
{
    showRouting([](Json &list) {
        for (size_t i = 0; i < list.size(); ++i)
            list[i] = int(i);
    });
    co_return co_await sendCommand(QStringLiteral("switchSourceAllToAll"), Json::object(), QStringLiteral("All to All"));
}

QCoro::Task<Outcome> Device::allToNone()
{
    showRouting([](Json &list) {
        for (Json &entry : list)
            entry = kUnrouted;
    });
    co_return co_await sendCommand(QStringLiteral("switchSourceAllToNone"), Json::object(), QStringLiteral("All to None"));
}

QCoro::Task<Outcome> Device::allToOne(int input)
{
    if (input < 1 || input > inputCount())
        co_return Outcome::failure(QStringLiteral("Choose an input from 1 to %1.").arg(inputCount()));
    showRouting([input](Json &list) {
        for (Json &entry : list)
            entry = input - 1;
    });
    Json parameters{{"in", input - 1}};
    co_return co_await sendCommand(QStringLiteral("switchSourceAllToOne"), parameters, QStringLiteral("All to One"));
}

QCoro::Task<Outcome> Device::routeOutputs(PortList outputs, std::optional<MatrixPort> input)
{
    QPointer<Device> self(this);
    Outcome outcome = Outcome::success();
    for (const MatrixPort &output : outputs) {
        Outcome one = input ? co_await route(output.port, input->port) : co_await unroute(output.port);
        if (!self)
            co_return one;
        if (!one && outcome)
            outcome = one;
    }
    co_return outcome;
}

QCoro::Task<Outcome> Device::routeAllOutputs(MatrixPort input)
{
    return allToOne(input.port);
}

// ---- Presets

QCoro::Task<Outcome> Device::recallPreset(int number)
{
    if (number < 1 || number > presetCount())
        co_return Outcome::failure(QStringLiteral("Choose one of the presets 1 to %1.").arg(presetCount()));
    const std::string stored = presetRoutingKey(number);
    // The routing stored here with the preset shows until the next poll brings the matrix's own.
    settings[kRoutingKey] = settings.contains(stored) && settings[stored].is_array() ? settings[stored]
                                                                                      : unroutedList(totalPorts());
    ports = parsePorts(settings);
    publishLocal(derive());
    const bool sent = co_await getRequest(QStringLiteral("get_json_cmd.php?cmd=load&prm=%1,").arg(number));
    if (sent)
        co_return Outcome::success();
    co_return Outcome::failure(QStringLiteral("Error loading preset: %1. %2")
                                   .arg(presetName(number), unreachable(QStringLiteral("Loading the preset"))));
}

QCoro::Task<Outcome> Device::savePreset(int number)
{
    QPointer<Device> self(this);
    if (number < 1 || number > presetCount())
        co_return Outcome::failure(QStringLiteral("Choose one of the presets 1 to %1.").arg(presetCount()));
    settings[presetRoutingKey(number)] = routing();
    const bool stored = co_await getRequest(QStringLiteral("get_json_cmd.php?cmd=save&prm=%1,").arg(number));
    if (!self)
        co_return Outcome::failure(QStringLiteral("Command failed"));
    const bool kept = co_await getRequest(QStringLiteral("update_json_splice.php?action=save&mx_scene_sel=%1").arg(number));
    if (stored && kept)
        co_return Outcome::success();
    if (!self)
        co_return Outcome::failure(QStringLiteral("Command failed"));
    co_return Outcome::failure(QStringLiteral("Error saving preset: %1. %2")
                                   .arg(presetName(number), unreachable(QStringLiteral("Saving the preset"))));
}

QList<PresetAliases::Alias> Device::presetAliases() const
{
    QList<Alias> list;
    for (const MatrixPreset &preset : presetList().presets)
        list.append({preset.number, QStringLiteral("Preset %1").arg(preset.number), preset.name, true});
    return list;
}

QCoro::Task<Outcome> Device::setPresetAliases(PresetNames given)
{
    for (auto it = given.cbegin(); it != given.cend(); ++it) {
        if (it.key() < 1 || it.key() > presetCount())
            co_return Outcome::failure(QStringLiteral("Choose one of the presets 1 to %1.").arg(presetCount()));
        if (const auto why = portNameProblem(it.value()))
            co_return Outcome::failure(*why);
    }
    const Json before = modes;
    for (auto it = given.cbegin(); it != given.cend(); ++it) {
        Json &preset = modes[std::to_string(it.key())];
        if (!preset.is_object())
            preset = Json::object();
        preset["name"] = it.value().trimmed();
    }
    QPointer<Device> self(this);
    const Outcome written = co_await writeNames();
    if (written || !self)
        co_return written;
    // The matrix did not take the names: the presets show the names it
    // holds again, and the next save sends them again.
    bool back = false;
    for (auto it = given.cbegin(); it != given.cend(); ++it) {
        const std::string key = std::to_string(it.key());
        Json &preset = modes[key];
        if (!preset.is_object() || preset.value("name", Json()) != Json(it.value().trimmed()))
            continue;
        const Json held = before.is_object() && before.contains(key) && before[key].is_object() ? before[key].value("name", Json()) : Json();
        if (held.is_null())
            preset.erase("name");
        else
            preset["name"] = held;
        back = true;
    }
    if (back) {
        publishLocal(derive());
        co_await storeRecord(false);
    }
    co_return written;
}

QCoro::Task<Outcome> Device::resetPresetAliases()
{
    QPointer<Device> self(this);
    const Outcome renamed = co_await setPresetAliases(defaultPresetNames(presetCount()));
    if (!self || !renamed || presetsKeepData(modes))
        co_return renamed;
    RecordEdit drop = [](DeviceItem &stored) { stored.modenamelist = QString(); };
    co_await storeDeviceRecordEdit(*this, std::move(drop));
    co_return renamed;
}

} // namespace kelzo::kv661
