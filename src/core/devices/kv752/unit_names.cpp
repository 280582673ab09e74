/*
 * Reads unit names back from the KV-752 and writes the user's new ones to it. A sync asks each
 * unit for its status in turn; a rename sends one command and changes the settings, the route maps
 * and the port lists straight away. Both ways end in rebindWallAliases and portsFromSettings,
 * which gets a copy of the settings taken before the first change. The coroutines guard themselves
 * with a QPointer, since the device can be destroyed while they wait.
 */
#include "core/devices/kv752/device.h"

#include "core/common/line_session.h"
#include "core/common/value_helpers.h"
#include "core/devices/kv752/kvy_protocol.h"
#include "core/devices/kv752/kvy_units.h"

#include <QDebug>
#include <QPointer>
#include <algorithm>

namespace kelzo::kv752 {

namespace {

QString currentName(const Json &unit)
{
    if (const QString alias = json::memberLooseText(unit, "aliasName"); !alias.isEmpty())
        return alias;
    return json::memberLooseText(unit, "trueName");
}

void renameInPorts(Json &ports, bool encoder, const QString &oldName, const QString &newName, const QString &trueName)
{
    if (!ports.is_object())
        return;
    if (ports.contains("outputs") && ports["outputs"].is_array()) {
        bool renamedOutput = false;
        for (Json &output : ports["outputs"]) {
            if (!output.is_object())
                continue;
            // Only the first matching output is renamed, but the loop goes on because later
            // outputs can still hold the old name in their input fields. The empty check keeps a
            // missing true name from matching records that lack one too.
            if (!encoder && !renamedOutput
                && (json::memberLooseText(output, "aliasName") == oldName || (!trueName.isEmpty() && json::memberLooseText(output, "trueName") == trueName))) {
                output["aliasName"] = newName;
                renamedOutput = true;
            }
            for (const char *field : {"inputMatrix", "inputVideo", "inputAudio"})
                if (output.contains(field) && json::memberLooseText(output, field) == oldName)
                    output[field] = newName;
        }
    }
    if (encoder && ports.contains("inputs") && ports["inputs"].is_array())
        for (Json &input : ports["inputs"])
            if (input.is_object()
                && (json::memberLooseText(input, "aliasName") == oldName || (!trueName.isEmpty() && json::memberLooseText(input, "trueName") == trueName)))
                input["aliasName"] = newName;
}

} // namespace

QList<Json> Device::nameableUnits(bool encoders) const
{
    QList<std::pair<QString, Json>> found;
    const Json &list = settings.value("config get devicejsonstring", Json()).is_object()
                           ? settings["config get devicejsonstring"].value("response", Json())
                           : Json();
    if (!list.is_array())
        return {};
    const QLatin1String type = encoders ? QLatin1String("Transmitter") : QLatin1String("Receiver");
    for (const Json &unit : list) {
        if (!unit.is_object() || json::memberLooseText(unit, "deviceType") != type)
            continue;
        // Units without an id are dropped here, which is why enrichUnitNames can dereference
        // resolveUnitId unchecked.
        if (const std::optional<QString> id = resolveUnitId(unit, encoders))
            found.append({*id, unit});
    }
    // Ids are compared as text; padding to equal length makes that the numeric order, "002" before
    // "010".
    std::stable_sort(found.begin(), found.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<Json> units;
    for (const auto &[id, unit] : found)
        units.append(unit);
    return units;
}

QCoro::Task<UnitNameSync> Device::syncUnitNames()
{
    QPointer<Device> self(this);
    if (!m_session->isConnected()) {
        configureSession();
        m_session->connectNow();
    }
    qInfo().noquote() << QStringLiteral("KV752: Sync Names — per-unit ENC/DEC STATUS");
    // Copied before the replies start to change `settings`.
    const Json before = settings;
    const UnitNameSync result = co_await enrichUnitNames();
    // After the wait only locals may be used until this check has passed; `result` is one.
    if (!self)
        co_return result;
    rebindWallAliases(settings);
    portsFromSettings(before);
    co_return result;
}

QCoro::Task<UnitNameSync> Device::enrichUnitNames()
{
    QPointer<Device> self(this);
    // The ids first: the replies change the records while this goes on.
    QStringList encoderIds;
    for (const Json &unit : nameableUnits(true))
        encoderIds << *resolveUnitId(unit, true);
    QStringList decoderIds;
    for (const Json &unit : nameableUnits(false))
        decoderIds << *resolveUnitId(unit, false);
    QStringList commands;
    for (const QString &id : std::as_const(encoderIds))
        commands << buildGetEncStatus(id);
    for (const QString &id : std::as_const(decoderIds))
        commands << buildGetDecStatus(id);
    // One command at a time, encoders first; the next goes out when sendAndWait has returned.
    for (qsizetype i = 0; i < commands.size(); ++i) {
        co_await sendAndWait(commands.at(i));
        if (!self)
            break;
    }
    // Positional: decoders first, then encoders. These count the units listed at the start, not
    // the replies received.
    co_return UnitNameSync{int(decoderIds.size()), int(encoderIds.size())};
}

bool Device::renameUnit(bool encoder, const QString &name, Json &unit)
{
    const QString newName = sanitizeKvyUnitName(name);
    if (newName.isEmpty())
        return false;
    const std::optional<QString> id = resolveUnitId(unit, encoder);
    if (!id) {
        qInfo().noquote() << QStringLiteral("KV752: rename failed — cannot resolve id for ") + jsonEncode(unit);
        return false;
    }
    // Read before "aliasName" is overwritten below, because the route maps and port lists are
    // still searched by this name.
    const QString oldName = currentName(unit);
    if (newName == oldName)
        return false;
    const QString command = encoder ? buildSetEncName(*id, newName) : buildSetDecName(*id, newName);
    writeCommand(command);
    unit["aliasName"] = newName;
    // This rebinds from the name stored in `settings`. The rebind that follows starts from the
    // name in the caller's `unit`, which can differ, and it also reaches the maps when there is no
    // unit list.
    if (encoder)
        applyUnitEnrichment(settings, Json{{"encId", *id}, {"name", newName}}, Json());
    else
        applyUnitEnrichment(settings, Json(), Json{{"decId", *id}, {"name", newName}});
    // The route maps hold display names: decoders are keys, encoders values.
    if (encoder)
        rebindRouteValues(settings, oldName, newName);
    else
        rebindRouteKeys(settings, oldName, newName);
    renameInPorts(ports, encoder, oldName, newName, json::memberLooseText(unit, "trueName"));
    // Comes last, so listeners find settings, routes and ports already on the new name.
    announce(DeviceChange::names);
    return true;
}

// `edits` is taken by value so that the coroutine owns the records across its waits.
QCoro::Task<int> Device::applyUnitNameEdits(QList<UnitNameEdit> edits)
{
    QPointer<Device> self(this);
    const Json before = settings;
    int applied = 0;
    for (UnitNameEdit &edit : edits) {
        // A refused edit, such as an empty or unchanged name, sends nothing and is not counted.
        if (!renameUnit(edit.encoder, edit.newName, edit.unit))
            continue;
        co_await m_session->waitIdle(2000);
        if (!self)
            co_return applied;
        ++applied;
    }
    // With nothing applied, names and ports are left as they were.
    if (applied > 0) {
        rebindWallAliases(settings);
        portsFromSettings(before);
    }
    co_return applied;
}

} // namespace kelzo::kv752
