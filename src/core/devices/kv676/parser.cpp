/*
 * Converts between the status record and the JSON maps the device record stores. Inputs and groups
 * count from 0 in the status, while the JSON entries are keyed "1" to "16". Stored data is laid
 * over a complete set of defaults or filled up entry by entry, so short or damaged data still
 * yields full lists. statusNames is the shared source of display names, and both portsOf and
 * presetsOf build on it.
 */
#include "core/devices/kv676/parser.h"

#include "core/common/value_helpers.h"
#include "core/devices/kinds/status_matrix/status_record_json.h"

#include <QDebug>

namespace kelzo::kv676 {

using sxmatrix::SxStatusRecord;

namespace {

// These groups hold an input index for each output, not a switch, so their default is 0, 1, 2 and
// so on up to 15 instead of a row of equal values.
bool kv676CountsUp(const QString &group, const Model &model)
{
    return group == QLatin1String("source_mx") || group == QLatin1String("audio_hdmi_src")
           || group == QLatin1String(model.sourceGroup);
}

QStringList kv676Numbered(const QString &stem, int count)
{
    QStringList names;
    for (int n = 1; n <= count; ++n)
        names << stem + QString::number(n);
    return names;
}

std::string kv676Key(int n)
{
    return std::to_string(n);
}

} // namespace

SxStatusRecord defaultStatus(const Model &model)
{
    SxStatusRecord status;
    for (const sxmatrix::SxGroup &group : sxmatrix::dialect(model.family).groups) {
        const QString name = QLatin1String(group.name);
        // Names live in the names map, so this group is left out here just as takenStatus removes
        // it from a polled record.
        if (name == QLatin1String("name"))
            continue;
        QList<int> values(kPorts, name == QLatin1String("audio_arc_onoff") ? 0 : 1);
        if (kv676CountsUp(name, model))
            for (int i = 0; i < kPorts; ++i)
                values[i] = i;
        status.groups.append({name, values});
    }
    QMap<QString, QStringList> names;
    names[QStringLiteral("edids")] = kv676Numbered(QStringLiteral("EDID"), kEdidSlots);
    names[QStringLiteral("currentEdid")] = kv676Numbered(QStringLiteral("EDID"), kPorts + 1);
    names[QStringLiteral("inputs")] = kv676Numbered(QStringLiteral("Input"), kPorts);
    names[QStringLiteral("outputs")] = kv676Numbered(QStringLiteral("Output"), kPorts);
    names[QStringLiteral("presets")] = kv676Numbered(QStringLiteral("Preset"), kDevicePresets);
    status.names = names;
    return status;
}

SxStatusRecord takenStatus(SxStatusRecord record)
{
    record.groups.removeIf([](const QPair<QString, QList<int>> &group) { return group.first == QLatin1String("name"); });
    return record;
}

// Stored values replace the defaults position by position: a group stored with three values
// changes ports 1 to 3 and leaves 4 to 16 at their defaults. Surplus values are cut, and groups
// the model does not have are dropped, because the loop runs over the default groups.
std::optional<SxStatusRecord> statusFromSettings(const Model &model, const Json &settings)
{
    std::optional<SxStatusRecord> stored = sxmatrix::statusRecordFromJson(settings, "source_mx");
    if (!stored)
        return std::nullopt;
    SxStatusRecord status = defaultStatus(model);
    for (auto &[name, values] : status.groups) {
        const QList<int> kept = stored->group(name);
        for (int i = 0; i < values.size() && i < kept.size(); ++i)
            values[i] = kept[i];
    }
    for (auto it = stored->names->cbegin(); it != stored->names->cend(); ++it) {
        // A key the defaults lack is added here with an empty list, so none of its names are
        // copied.
        QStringList &names = (*status.names)[it.key()];
        for (int i = 0; i < names.size() && i < it.value().size(); ++i)
            names[i] = it.value()[i];
    }
    return status;
}

// Always returns exactly count names. With the stem "Input", a blank or missing fifth name becomes
// "Input5".
QStringList statusNames(const SxStatusRecord &status, const QString &key, const QString &stem, int count)
{
    const QStringList given = status.names ? status.names->value(key) : QStringList();
    QStringList names;
    for (int i = 0; i < count; ++i) {
        const QString name = given.value(i).trimmed();
        names << (name.isEmpty() ? stem + QString::number(i + 1) : name);
    }
    return names;
}

Json portsOf(const SxStatusRecord &status)
{
    const QStringList inputs = statusNames(status, QStringLiteral("inputs"), QStringLiteral("Input"), kPorts);
    const QStringList outputs = statusNames(status, QStringLiteral("outputs"), QStringLiteral("Output"), kPorts);
    const QList<int> routes = status.group(QStringLiteral("source_mx"));
    Json ins = Json::object();
    Json outs = Json::object();
    for (int n = 1; n <= kPorts; ++n) {
        // An output without a stored route counts as showing the input of its own number. If
        // output 3 shows input 5, route is 4: the outputs entry "3" stores "5" and the inputs
        // entry "3" stores "4", both as text.
        const int route = routes.value(n - 1, n - 1);
        // The stored form other installations read: input n keeps the route of output n.
        ins[kv676Key(n)] = Json{{"name", inputs[n - 1]}, {"out", QString::number(route)}, {"position", QString::number(n)}};
        outs[kv676Key(n)] = Json{{"name", outputs[n - 1]}, {"in", QString::number(route + 1)}, {"position", QString::number(n)}};
    }
    return Json{{"inputs", ins}, {"outputs", outs}};
}

// Each previous entry is copied whole, so its data and other fields survive. Names 1 to 8 are
// overwritten on every call, while 9 to 16 get a default name only when theirs is missing or not
// text.
Json presetsOf(const SxStatusRecord &status, const Json &previous)
{
    const QStringList names = statusNames(status, QStringLiteral("presets"), QStringLiteral("Preset"), kDevicePresets);
    Json modes = Json::object();
    for (int n = 1; n <= kPresets; ++n) {
        const std::string key = kv676Key(n);
        Json entry = previous.is_object() && previous.contains(key) && previous[key].is_object() ? previous[key] : Json::object();
        if (n <= kDevicePresets)
            entry["name"] = names[n - 1];
        else if (!entry.contains("name") || !entry["name"].is_string())
            entry["name"] = QStringLiteral("Preset") + QString::number(n);
        if (!entry.contains("data"))
            entry["data"] = Json::object();
        modes[key] = entry;
    }
    return modes;
}

// Empty text and "null" mean nothing was stored and are not logged; text that cannot be decoded is
// logged and then treated the same way.
Json storedPresets(const QString &text)
{
    Json stored = Json::object();
    if (!text.isEmpty() && text != QLatin1String("null")) {
        try {
            stored = jsonDecode(text);
        } catch (const std::exception &error) {
            qInfo().noquote() << QStringLiteral("The stored presets are unreadable: ") + QString::fromUtf8(error.what());
        }
    }
    if (!stored.is_object())
        stored = Json::object();
    // Only entries that are missing or not objects are replaced; the others stay as stored, even
    // when they lack a name or data.
    for (int n = 1; n <= kPresets; ++n)
        if (!stored.contains(kv676Key(n)) || !stored[kv676Key(n)].is_object())
            stored[kv676Key(n)] = Json{{"name", QStringLiteral("Preset") + QString::number(n)}, {"data", Json::object()}};
    return stored;
}

} // namespace kelzo::kv676
