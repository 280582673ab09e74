#include "core/devices/kv752/device.h"

#include "core/devices/kv752/kvy_protocol.h"
#include "core/devices/kv752/refresh_system.h"

#include <QDebug>
#include <QSet>
#include <functional>

namespace kelzo::kv752 {

namespace {

std::optional<bool> shownOf(const Json &entry)
{
    if (entry.is_object() && entry.contains("show") && entry["show"].is_boolean())
        return entry["show"].get<bool>();
    return std::nullopt;
}

Json listOf(const Json &ports, const char *key)
{
    return ports.is_object() && ports.contains(key) && ports[key].is_array() ? ports[key] : Json::array();
}

Json *outputNamed(Json &outputs, const QString &name)
{
    for (Json &output : outputs)
        if (output.is_object() && (json::memberLooseText(output, "aliasName") == name || json::memberLooseText(output, "trueName") == name))
            return &output;
    return nullptr;
}

// Units into their list: an entry of the same true name keeps its place and
// its "show"; new units go last; units no longer reported leave.
void placeUnits(Json &list, Json units, const char *what, const std::function<bool(const Json &)> &held = {})
{
    QSet<QString> names;
    for (Json &unit : units) {
        const QString trueName = json::memberLooseText(unit, "trueName");
        names.insert(trueName);
        Json *existing = nullptr;
        try {
            for (Json &entry : list)
                if (entry.is_object() && json::memberLooseText(entry, "trueName") == trueName) {
                    existing = &entry;
                    break;
                }
        } catch (const std::exception &error) {
            qInfo().noquote() << QStringLiteral("Exception in %1 handling: ").arg(QLatin1String(what)) + QString::fromUtf8(error.what());
            existing = nullptr;
        }
        if (existing) {
            if (existing->contains("show"))
                unit["show"] = (*existing)["show"];
            // A unit record carries its routes too: a route shown a moment
            // ago keeps showing until the controller had time to take it.
            if (held && held(*existing))
                for (const char *field : {"inputMatrix", "inputVideo", "inputAudio"}) {
                    if (existing->contains(field))
                        unit[field] = (*existing)[field];
                    else
                        unit.erase(field);
                }
            *existing = unit;
        } else {
            if (!unit.contains("show"))
                unit["show"] = true;
            list.push_back(unit);
        }
    }
    Json kept = Json::array();
    for (const Json &entry : list)
        if (entry.is_object() && names.contains(json::memberLooseText(entry, "trueName")))
            kept.push_back(entry);
    list = kept;
}

} // namespace

Json Device::parsePorts(const Json &source)
{
    Json next = {{"inputs", listOf(ports, "inputs")}, {"outputs", listOf(ports, "outputs")}, {"scenes", listOf(ports, "scenes")},
                 {"groups", listOf(ports, "groups")}, {"videoWalls", listOf(ports, "videoWalls")}};
    const Json units = source.contains("config get devicejsonstring") && source["config get devicejsonstring"].is_object()
                           ? source["config get devicejsonstring"].value("response", Json())
                           : Json();
    if (units.is_array() && !units.empty()) {
        Json encoders = Json::array();
        Json decoders = Json::array();
        for (const Json &unit : units) {
            try {
                const QString type = json::memberLooseText(unit, "deviceType");
                if (type == QLatin1String("Transmitter"))
                    encoders.push_back(unit);
                else if (type == QLatin1String("Receiver"))
                    decoders.push_back(unit);
            } catch (const std::exception &error) {
                qInfo().noquote() << QStringLiteral("Exception in basic information handling: ") + QString::fromUtf8(error.what());
            }
        }
        placeUnits(next["inputs"], encoders, "input");
        placeUnits(next["outputs"], decoders, "output", [this](const Json &output) {
            return m_refresh->hasPendingOptimisticRoute(json::memberLooseText(output, "aliasName"))
                   || m_refresh->hasPendingOptimisticRoute(json::memberLooseText(output, "trueName"));
        });
    }
    next["groups"] = Json::array();

    const auto applyRoutes = [&](const char *map, const char *field, bool placeholders) {
        if (!source.contains(map) || !source[map].is_object() || source[map].empty())
            return false;
        for (const auto &[decoderKey, encoderValue] : source[map].items()) {
            const QString decoder = QString::fromStdString(decoderKey);
            if (m_refresh->hasPendingOptimisticRoute(decoder))
                continue;
            if (m_refresh->needsRoutingConfirmation(decoder))
                m_refresh->confirmRouting(decoder);
            const QString encoder = json::looseText(encoderValue);
            if (Json *output = outputNamed(next["outputs"], decoder))
                (*output)[field] = encoder;
            else if (placeholders)
                next["outputs"].push_back({{"aliasName", decoder}, {field, encoder}});
        }
        return true;
    };
    applyRoutes("matrix get", "inputMatrix", true);
    if (applyRoutes("matrix video get", "inputVideo", false)) {
        for (const char *list : {"outputs", "inputs"})
            for (Json &unit : next[list])
                if (unit.is_object() && !json::memberLooseText(unit, "ip").isEmpty()) {
                    unit["previewJpgUrl"] = getPreviewUrl(json::memberLooseText(unit, "ip"));
                    unit["previewMjpegUrl"] = getPreviewUrl(json::memberLooseText(unit, "ip"));
                }
    }
    applyRoutes("matrix audio get", "inputAudio", true);

    const Json scenes = source.contains("config get scenejsonstring") && source["config get scenejsonstring"].is_object()
                            ? source["config get scenejsonstring"].value("response", Json())
                            : Json();
    if (scenes.is_array() && !scenes.empty()) {
        const Json current = listOf(ports, "scenes");
        for (Json scene : scenes) {
            if (!scene.is_object())
                continue;
            const QString name = json::memberLooseText(scene, "name");
            std::optional<bool> shown;
            for (const Json &entry : current)
                if (entry.is_object() && json::memberLooseText(entry, "name") == name) {
                    shown = shownOf(entry);
                    break;
                }
            if (shown)
                scene["show"] = *shown;
            else if (!scene.contains("show"))
                scene["show"] = true;
            Json *slot = nullptr;
            for (Json &entry : next["scenes"])
                if (entry.is_object() && json::memberLooseText(entry, "name") == name) {
                    slot = &entry;
                    break;
                }
            if (slot)
                *slot = scene;
            else
                next["scenes"].push_back(scene);
        }
    }

    for (Json &output : next["outputs"])
        if (output.is_object())
            output.erase("videoWallName");
    next["videoWalls"] = Json::array();
    if (source.contains("vw get") && source["vw get"].is_object() && !source["vw get"].empty()) {
        const Json current = listOf(ports, "videoWalls");
        for (const auto &[key, value] : source["vw get"].items()) {
            if (!value.is_object())
                continue;
            Json wall = value;
            const QString wallName = json::memberLooseText(wall, "videoWallName");
            std::optional<bool> shown;
            for (const Json &entry : current)
                if (entry.is_object()
                    && (json::memberLooseText(entry, "videoWallName") == wallName || json::memberLooseText(entry, "name") == json::memberLooseText(wall, "name"))) {
                    shown = shownOf(entry);
                    break;
                }
            if (shown)
                wall["show"] = *shown;
            else if (!wall.contains("show"))
                wall["show"] = true;
            next["videoWalls"].push_back(wall);
            if (!wall.contains("rx") || !wall["rx"].is_array())
                continue;
            for (const Json &row : wall["rx"]) {
                if (!row.is_array())
                    continue;
                for (const Json &cell : row) {
                    const QString name = json::looseText(cell);
                    for (Json &output : next["outputs"]) {
                        if (!output.is_object())
                            continue;
                        if (json::memberLooseText(output, "aliasName") == name || json::memberLooseText(output, "trueName") == name
                            || (output.contains("decId") && QStringLiteral("DEC-") + json::memberLooseText(output, "decId") == name)) {
                            output["videoWallName"] = wall["videoWallName"];
                            break;
                        }
                    }
                }
            }
        }
    }
    DeviceChanges what;
    if (next["inputs"] != listOf(ports, "inputs") || next["outputs"] != listOf(ports, "outputs"))
        what |= DeviceChange::routes | DeviceChange::names;
    if (next["scenes"] != listOf(ports, "scenes"))
        what |= DeviceChange::presets;
    if (next["videoWalls"] != listOf(ports, "videoWalls"))
        what |= DeviceChange::switches;
    ports = next;
    if (what)
        Q_EMIT changed(what);
    return next;
}

} // namespace kelzo::kv752
