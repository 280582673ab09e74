/*
 * Recalls presets on the switches and renames them. A recall copies each switch's stored preset
 * into its live vlan data, hands settings to parsePorts and posts one routing body per listed
 * switch. A rename checks the given numbers, writes the names through the store when there is one
 * and otherwise straight into settings and modes, then posts them to the listed switches. Preset
 * numbers start at 1, while list positions and presetIndex start at 0.
 */
#include "core/devices/framework/device_endpoint.h"
#include "core/common/detach.h"
#include "core/devices/kv719/device.h"

#include "core/devices/kv719/device_log.h"
#include "core/devices/kv719/route_lists.h"
#include "core/devices/kv719/switch_cgi.h"
#include "core/devices/switch_cgi/switch_cgi_session.h"

#include "core/common/value_helpers.h"
#include "core/data/device_data.h"
#include "core/devices/framework/store_record.h"

#include <QPointer>
#include <vector>

namespace kelzo::kv719 {

// A route is a record on this switch with both an input and an outPort. Records are read by the
// keys 0 to size - 1, so ports has to be numbered without gaps.
QString Device::setPostString(int mode, int switchId) const
{
    QList<RoutePair> pairs;
    for (int k = 0; k < int(ports.size()); ++k) {
        const Json &record = json::at(ports, {json::key(k)});
        if (json::hasValue(record, "input") && json::hasValue(record, "outPort") && json::memberInt(record, "switchId", -1) == switchId)
            pairs.append({int(json::memberInt(record, "input")), int(json::memberInt(record, "outPort"))});
    }
    return routingBody(mode, pairs);
}

// The result is a copy of settings and ports, or an empty object when the device went away during
// the posts. A switch that does not take the preset is logged but does not change the result.
QCoro::Task<Json> Device::loadModeOnPressed(int presetIndex, QString)
{
    QPointer<Device> self(this);
    const int n = presetIndex + 1;
    const std::string presetKey = json::key(presetPath(n));
    const std::string vlanKey = json::key(kVlanPath);

    // Each switch recalls its own stored preset and gets a body of its own
    // routes only.
    for (const Json &entry : switches()) {
        const std::string k = json::key(int(json::memberInt(entry, "switchId")));
        if (!settings.contains(k))
            continue;
        Json &stored = settings[k];
        Json &data = stored[vlanKey]["data"];
        const Json &preset = json::at(stored, {presetKey, "data"});
        if (preset.is_object()) {
            for (auto it = preset.begin(); it != preset.end(); ++it)
                data[it.key()] = it.value();
        }
        // Set after the copy, so an activemode inside the stored preset cannot win over n. A
        // switch without a stored preset gets the new mode too, but keeps its routes.
        data["activemode"] = n;
    }
    // setPostString reads ports and not the vlan data, so ports must follow settings before a body
    // is built.
    parsePorts(settings);

    std::vector<QCoro::Task<bool>> posts;
    for (const Json &entry : switches()) {
        const int id = int(json::memberInt(entry, "switchId"));
        const QString ip = json::memberText(entry, "ipaddr");
        if (!listed(ip) || !settings.contains(json::key(id)))
            continue;
        const QString body = setPostString(n, id);
        kvLog(QStringLiteral("loadModeOnPressed for switch %1 at ").arg(id) + ip + QStringLiteral(": ") + body);
        posts.push_back(sessionFor(ip)->postState(kRoutingPath, body.toUtf8()));
    }
    // Waiting starts once all bodies are made, so they come from the same ports even if the
    // records change during a post.
    for (auto &post : posts) {
        if (!co_await std::move(post))
            kvLog(QStringLiteral("loadModeOnPressed: a switch did not take preset %1").arg(n));
    }
    if (!self)
        co_return Json::object();
    co_return Json{{"settings", settings}, {"ports", ports}};
}

// Gives one result for each name posted, switch by switch. Switches without a listed address and
// numbers outside 1 to 8 add none, so an empty list means that nothing was sent, not that
// something failed.
QCoro::Task<QList<bool>> Device::remoteSetPresetNames(Json presetMap, QList<int> numbers)
{
    QPointer<Device> self(this);
    kvLog(QStringLiteral("remoteSetPresetNames for all switches"));
    auto hold = holdPolling();
    kvLog(QStringLiteral("apply from modes to all switches"));
    QList<bool> results;
    // A copy, because the loop waits between entries and the device's own list may change
    // meanwhile.
    const Json list = switches();
    for (const Json &entry : list) {
        const QString id = QString::number(json::memberInt(entry, "switchId"));
        const QString ip = json::memberText(entry, "ipaddr");
        if (!listed(ip)) {
            kvLog(QStringLiteral("Skipping preset names for switch ") + id + QStringLiteral(" (demo mode or invalid IP)"));
            continue;
        }
        kvLog(QStringLiteral("Setting preset names for switch ") + id + QStringLiteral(" at ") + ip);
        for (const int n : std::as_const(numbers)) {
            if (n < 1 || n > 8)
                continue;
            const QString name = json::memberText(json::at(presetMap, {json::key(n)}), "name");
            try {
                results << co_await postSetting(presetRenameBody(n, name), ip, kPresetRenamePath);
            } catch (const std::exception &error) {
                kvLog(QStringLiteral("Failed to set preset name for switch ") + id + QStringLiteral(": ")
                      + QString::fromUtf8(error.what()));
                results << false;
            }
            if (!self)
                co_return results;
        }
    }
    hold.release();
    fillTypedLists();
    co_return results;
}

} // namespace kelzo::kv719

namespace kelzo::kv719 {

QList<PresetAliases::Alias> Device::presetAliases() const
{
    const Json &names = json::arrayAt(settings, {"options", "modeNames"});
    const Json &presets = json::arrayAt(settings, {"1", json::key(kVlanPath), "data", "presets"});
    // A plain user may not rename the first preset.
    const bool user = json::memberText(json::at(settings, {"options"}), "privilege") == QLatin1String("user");
    QList<Alias> list;
    // The last entry of presets is left out: 9 entries give aliases 1 to 8, and an empty list
    // gives none. Names are matched by position, and a missing or non-string name becomes an empty
    // text.
    for (int p = 0; p + 1 < int(presets.size()); ++p) {
        const Json &name = p < int(names.size()) ? names.at(size_t(p)) : Json();
        list.append({p + 1, QString(), name.is_string() ? QString::fromStdString(name.get<std::string>()) : QString(),
                     !(p == 0 && user)});
    }
    return list;
}

namespace {

// The given names of presets 1 to 8 into a copy of the settings and the
// preset map: the names list, the primary switch's preset list and each
// stored preset reply's copy of it, and the preset records.
void applyPresetNames(Json &settings, Json &modes, const PresetNames &given)
{
    Json &names = settings["options"]["modeNames"];
    if (!names.is_array())
        names = Json::array();
    Json &presets = settings["1"][json::key(kVlanPath)]["data"]["presets"];
    for (auto it = given.cbegin(); it != given.cend(); ++it) {
        const int p = it.key() - 1;
        // Pads with empty names until the position exists: naming preset 4 in a list of two grows
        // it to four, then fills position 3.
        while (int(names.size()) <= p)
            names.push_back("");
        names[size_t(p)] = it.value().toStdString();
        if (presets.is_array()) {
            for (Json &record : presets) {
                // Preset records are found by val, which counts from 1, and not by their place in
                // the list.
                if (json::memberInt(record, "val") == p + 1) {
                    record["name"] = names[size_t(p)];
                    break;
                }
            }
        }
        if (!modes.is_object())
            modes = Json::object();
        modes[json::key(p + 1)]["name"] = names[size_t(p)];
    }
    for (int n = 1; n <= int(modes.size()); ++n) {
        Json &reply = settings["1"][json::key(presetPath(n))];
        if (reply.is_object() && reply.contains("data") && reply["data"].is_object())
            reply["data"]["presets"] = presets;
    }
}

// Unset, empty, undecodable or non-object text gives an empty object, so applyPresetNames can
// index the result by name.
Json storedObject(const RequiredField<QString> &field)
{
    const QString text = field.isSet() ? field.get() : QString();
    if (text.isEmpty())
        return Json::object();
    try {
        const Json decoded = jsonDecode(text);
        return decoded.is_object() ? decoded : Json::object();
    } catch (const std::exception &) {
        return Json::object();
    }
}

} // namespace

// The numbers are checked before anything is written, so a single one outside the list rejects the
// whole call. A name the user may not change is dropped without an error; if no others remain, the
// call succeeds and sends nothing.
QCoro::Task<Outcome> Device::setPresetAliases(PresetNames given)
{
    QPointer<Device> self(this);
    const QList<Alias> current = presetAliases();
    PresetNames kept;
    for (auto it = given.cbegin(); it != given.cend(); ++it) {
        const int p = it.key() - 1;
        if (p < 0 || p >= current.size())
            co_return Outcome::failure(QStringLiteral("The switch has presets 1 to %1 only.").arg(current.size()));
        // A plain user's first preset keeps its name.
        if (current.at(p).editable)
            kept.insert(it.key(), it.value());
    }
    if (kept.isEmpty())
        co_return Outcome::success();
    noteLocalChange();
    if (store) {
        // The names are lists in the stored settings: the given ones go into
        // the lists as stored at the write, so a name another writer gave
        // another preset stays.
        RecordEdit rename = [kept](DeviceItem &stored) {
            Json storedSettings = storedObject(stored.savemodelist);
            Json storedModes = storedObject(stored.modenamelist);
            applyPresetNames(storedSettings, storedModes, kept);
            stored.savemodelist = jsonEncode(storedSettings);
            stored.modenamelist = jsonEncode(storedModes);
        };
        co_await storeDeviceRecordEdit(*this, std::move(rename));
    } else {
        applyPresetNames(settings, modes, kept);
        updateLists();
    }
    if (!self)
        co_return Outcome::failure(QString());
    // The keys of kept limit the posts to the presets just renamed. The names are already kept
    // here, so a refusal by a switch does not undo them.
    const QList<bool> results = co_await remoteSetPresetNames(Json(modes), kept.keys());
    if (!self)
        co_return Outcome::failure(QString());
    if (results.contains(false))
        co_return Outcome::failure(QStringLiteral("The names are kept here, but a switch did not take them; check that it "
                                                  "is reachable and save again."));
    co_return Outcome::success();
}

} // namespace kelzo::kv719
