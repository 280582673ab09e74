/*
 * Turns KVY search replies into settings fragments, carries unit details from one poll to the next
 * and keeps the route and wall maps in step with display names. The parsers build records with
 * baseUnit and hand them to settingsFromUnits, which returns the fragment; the merge and
 * enrichment functions then change a settings object in place. The route maps are keyed by decoder
 * name and hold encoder names, so a changed "aliasName" must be followed by rebindRouteKeys for a
 * decoder or rebindRouteValues for an encoder. Records from two polls are matched by "encId" or
 * "decId", because names can change in between.
 */
#include "core/devices/kv752/kvy_units.h"

#include "core/common/json.h"
#include "core/common/value_helpers.h"
#include "core/devices/kv752/kvy_protocol.h"

#include <QRegularExpression>
#include <QStringList>

namespace kelzo::kv752 {

namespace {

// settingsFromUnits fills each of these maps with the same routes, and both rebind functions walk
// this list, so a map added here is filled and renamed along with the others.
const char *const kUnitRouteMaps[] = {"matrix get", "matrix audio get", "matrix video get"};

bool hasUnitList(const Json &settings)
{
    // Every key is checked before it is indexed, because reading through a const object cannot
    // create a missing member.
    return settings.is_object() && settings.contains("config get devicejsonstring")
           && settings["config get devicejsonstring"].is_object()
           && settings["config get devicejsonstring"].contains("response")
           && settings["config get devicejsonstring"]["response"].is_array();
}

// Needs hasUnitList to hold first, since indexing a mutable object inserts absent keys. The
// reference points into `settings`, so edits through it are stored at once.
Json &unitList(Json &settings)
{
    return settings["config get devicejsonstring"]["response"];
}

// The first non-null member of `keys` as text.
std::optional<QString> firstOf(const Json &object, std::initializer_list<const char *> keys)
{
    // The order of `keys` decides: with {"aliasName", "name"} a null "aliasName" falls through to
    // "name", but an empty text is not null and wins.
    for (const char *key : keys)
        if (object.contains(key) && !object[key].is_null())
            return json::looseText(object[key]);
    return std::nullopt;
}

QStringList splitLines(const QString &text)
{
    // The + joins a run of breaks, so "a\r\n\r\nb" gives two lines with no empty one between them.
    static const QRegularExpression breaks(QStringLiteral("[\\r\\n]+"));
    return text.split(breaks);
}

// Both records must hold the key, so encoder 003 and decoder 003 do not match through a field that
// one of them lacks.
bool sameId(const Json &a, const Json &b, const char *key)
{
    return b.contains(key) && a.contains(key) && json::memberLooseText(a, key) == json::memberLooseText(b, key);
}

// The first unit of `units` with the same "encId" or "decId" as `unit`.
Json *matchingUnit(Json &units, const Json &unit)
{
    // The result points into `units` and goes stale once the array grows or shrinks. Null means no
    // match, and the callers then leave the unit as it is.
    for (Json &candidate : units) {
        if (!candidate.is_object())
            continue;
        if (sameId(candidate, unit, "encId") || sameId(candidate, unit, "decId"))
            return &candidate;
    }
    return nullptr;
}

// Has to run whenever a record's "ip" changes: both links are built from the address and would
// otherwise keep pointing at the old one.
void setPreview(Json &unit, const QString &ip)
{
    const QString url = buildPreviewRtspUrl(ip);
    unit["previewJpgUrl"] = url;
    unit["previewMjpegUrl"] = url;
}

} // namespace

QString normalizeIp(const QString &text)
{
    const QString trimmed = text.trimmed();
    const QStringList parts = trimmed.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return trimmed;
    QStringList numbers;
    for (const QString &part : parts) {
        bool ok = false;
        const qlonglong value = part.trimmed().toLongLong(&ok);
        if (!ok)
            return trimmed;
        numbers << QString::number(value);
    }
    return numbers.join(QLatin1Char('.'));
}

Json baseUnit(bool isEncoder, const QString &id, const QString &ip, const UnitFields &fields)
{
    const QString trueName = (isEncoder ? QStringLiteral("ENC-") : QStringLiteral("DEC-")) + id;
    // A missing or blank name falls back to the true name below, so a new record always has an
    // "aliasName" to key routes by.
    const QString name = fields.name.value_or(QString()).trimmed();
    const QString address = normalizeIp(ip);
    bool numeric = false;
    const int sequence = id.toInt(&numeric);
    Json unit = Json::object();
    unit["aliasName"] = name.isEmpty() ? trueName : name;
    unit["trueName"] = trueName;
    unit["deviceType"] = isEncoder ? "Transmitter" : "Receiver";
    unit["ip"] = address;
    if (fields.mac)
        unit["mac"] = *fields.mac;
    unit["online"] = fields.online;
    // Id "012" gives sequence 12; an id that is not a whole number gives 0.
    unit["sequence"] = numeric ? sequence : 0;
    unit["show"] = true;
    // Only the id key of the unit's own kind is written. sameId and resolveUnitId rely on this to
    // keep an encoder and a decoder with the same number apart.
    unit[isEncoder ? "encId" : "decId"] = id;
    // One switch value sets all three inputs: a routed id padded to 003 puts "ENC-003" in each.
    // Without one the keys stay absent, and settingsFromUnits tests for that.
    if (fields.routedEncId) {
        const QString routed = QStringLiteral("ENC-") + padUnitId(*fields.routedEncId);
        unit["inputMatrix"] = routed;
        unit["inputVideo"] = routed;
        unit["inputAudio"] = routed;
    }
    if (fields.mode)
        unit["kvyMode"] = *fields.mode;
    setPreview(unit, address);
    return unit;
}

Json settingsFromUnits(const Json &units, const std::optional<Json> &routesByDecTrueName)
{
    Json routes = Json::object();
    // An empty object passed in still counts as given, so the receivers are not read for routes
    // then.
    if (routesByDecTrueName) {
        routes = *routesByDecTrueName;
    } else {
        for (const Json &unit : units) {
            if (!unit.is_object() || json::memberLooseText(unit, "deviceType") != QLatin1String("Receiver"))
                continue;
            // "inputMatrix" is used only when the "inputVideo" key is absent; a present but unset
            // "inputVideo" leaves the receiver without a route.
            const char *field = unit.contains("inputVideo") ? "inputVideo" : "inputMatrix";
            if (!isSetText(unit, field))
                continue;
            routes[json::memberLooseText(unit, "aliasName").toStdString()] = json::memberLooseText(unit, field);
        }
    }
    // The first unit that carries the name, as true or display name, decides. An unknown name
    // passes through unchanged, so a route to a unit outside the list is kept.
    const auto alias = [&units](const QString &name) {
        for (const Json &unit : units) {
            if (!unit.is_object())
                continue;
            if (json::memberLooseText(unit, "trueName") == name || json::memberLooseText(unit, "aliasName") == name)
                return json::memberLooseText(unit, "aliasName");
        }
        return name;
    };
    // With DEC-005 named "Bar" and ENC-003 named "Cam", {"DEC-005": "ENC-003"} becomes {"Bar":
    // "Cam"}. Two decoders sharing a display name fall into one entry, and the later one wins.
    Json translated = Json::object();
    for (const auto &[decoder, encoder] : routes.items())
        translated[alias(QString::fromStdString(decoder)).toStdString()] = alias(json::looseText(encoder));

    Json fragment = Json::object();
    fragment["config get devicejsonstring"] = {{"response", units}};
    // Without routes the maps are left out rather than written empty, so copying the fragment key
    // by key does not blank maps that are already there.
    if (!translated.empty())
        for (const char *map : kUnitRouteMaps)
            fragment[map] = translated;
    // Read from the records and not from the translated routes, so display names do not get in: a
    // receiver with "decId" 005 and "inputVideo" "ENC-003" gives {"005": "003"}. An input text
    // without "ENC-" is kept whole. The object is written even when empty.
    Json routeIds = Json::object();
    for (const Json &unit : units) {
        if (!unit.is_object() || json::memberLooseText(unit, "deviceType") != QLatin1String("Receiver") || !unit.contains("inputVideo"))
            continue;
        QString encoder = json::memberLooseText(unit, "inputVideo");
        if (encoder.startsWith(QLatin1String("ENC-")))
            encoder.remove(0, 4);
        else if (const qsizetype at = encoder.indexOf(QLatin1String("ENC-")); at >= 0)
            encoder.remove(at, 4);
        routeIds[json::memberLooseText(unit, "decId").toStdString()] = encoder;
    }
    fragment["_routeIds"] = routeIds;
    return fragment;
}

Json parseSearchBodyWithJson(const QString &reply)
{
    const QString trimmed = reply.trimmed();
    // The first character alone decides whether JSON is tried; a reply that then fails to decode
    // still reaches the text layouts through the catch.
    if (trimmed.startsWith(QLatin1Char('[')) || trimmed.startsWith(QLatin1Char('{'))) {
        try {
            const Json decoded = jsonDecode(trimmed);
            // An object with neither a "devices" nor a "response" array is taken as one single
            // unit.
            Json items;
            if (decoded.is_array())
                items = decoded;
            else if (decoded.is_object() && decoded.contains("devices") && decoded["devices"].is_array())
                items = decoded["devices"];
            else if (decoded.is_object() && decoded.contains("response") && decoded["response"].is_array())
                items = decoded["response"];
            else
                items = Json::array({decoded});
            Json units = Json::array();
            for (const Json &item : items) {
                if (!item.is_object())
                    continue;
                // The first non-null key names the kind, compared in lower case, so "Decoder",
                // "RX" and "Receiver" all make a decoder. Anything else, a missing kind included,
                // makes an encoder.
                const QString kind = firstOf(item, {"deviceType", "type", "role"}).value_or(QString()).toLower();
                const bool decoder = kind.contains(QLatin1String("dec")) || kind.contains(QLatin1String("rx"))
                                     || kind.contains(QLatin1String("receiver"));
                UnitFields fields;
                fields.name = firstOf(item, {"aliasName", "name", "NAME"}).value_or(QString());
                // baseUnit stores the inputs on either kind, but settingsFromUnits takes routes
                // from receivers only.
                fields.routedEncId = firstOf(item, {"switch", "SWITCH"});
                units.push_back(baseUnit(!decoder, padUnitId(firstOf(item, {"id", "encId", "decId", "ID"}).value_or(QStringLiteral("0"))),
                                         firstOf(item, {"ip", "IP"}).value_or(QString()), fields));
            }
            return settingsFromUnits(units);
        } catch (const std::exception &) {
            // Not JSON after all: the text layouts below.
        }
    }
    return parseSearchBody(reply);
}

Json parseSearchBody(const QString &reply)
{
    const QString text = reply.trimmed();
    // An empty reply still gives a unit list, so hasUnitList accepts the fragment, but it has no
    // route maps and no "_routeIds".
    if (text.isEmpty())
        return Json{{"config get devicejsonstring", {{"response", Json::array()}}}};
    Json units = Json::array();
    // Any one of these headings selects the table layout. "Scan Device Result" does no more than
    // that: it opens no section, so rows count only after one of the four input or output
    // headings.
    const bool table = text.contains(QLatin1String("Project Control Input"))
                       || text.contains(QLatin1String("Project Control Output"))
                       || text.contains(QLatin1String("Scan Device Result"));
    if (!table) {
        static const QRegularExpression idField(QStringLiteral("(?:ENC|DEC)\\s*[:=]?\\s*(\\d+)"),
                                                QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression nameField(QStringLiteral("NAME\\s*[:=]?\\s*(\\S+)"),
                                                  QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression ipField(QStringLiteral("IP\\s*[:=]?\\s*([\\d.]+)"),
                                                QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression switchField(QStringLiteral("SWITCH\\s*[:=]?\\s*(\\d+)"),
                                                    QRegularExpression::CaseInsensitiveOption);
        Json routes = Json::object();
        for (const QString &line : splitLines(text)) {
            if (line.isEmpty() || kvyPromptRegex().match(line).hasMatch())
                continue;
            const QString upper = line.toUpper();
            // An echoed command such as "KVY GET DEC 5 STATUS" contains "DEC" and would otherwise
            // be taken for a unit.
            if (upper.startsWith(QLatin1String("KVY ")))
                continue;
            // "DEC" is tested first, so a line that names both kinds is a decoder.
            const bool decoder = upper.contains(QLatin1String("DEC"));
            if (!decoder && !upper.contains(QLatin1String("ENC")))
                continue;
            const auto id = idField.match(line);
            const auto name = nameField.match(line);
            const auto ip = ipField.match(line);
            const auto routed = switchField.match(line);
            // A line without a number takes its place in the list: after two units it becomes
            // number 3.
            const QString unitId = id.hasMatch() ? padUnitId(id.captured(1)) : padUnitId(QString::number(units.size() + 1));
            UnitFields fields;
            if (name.hasMatch())
                fields.name = name.captured(1);
            fields.online = !upper.contains(QLatin1String("OFFLINE"));
            if (routed.hasMatch())
                fields.routedEncId = routed.captured(1);
            units.push_back(baseUnit(!decoder, unitId, ip.hasMatch() ? ip.captured(1) : QString(), fields));
            // Keyed and valued by true names; settingsFromUnits swaps them for the display names.
            if (decoder && routed.hasMatch())
                routes[(QStringLiteral("DEC-") + unitId).toStdString()] = QStringLiteral("ENC-") + padUnitId(routed.captured(1));
        }
        return settingsFromUnits(units, routes);
    }
    static const QRegularExpression row(QStringLiteral("^(\\d+)\\s+(\\d+)\\s+(\\d+\\.\\d+\\.\\d+\\.\\d+)\\s+(\\S+)\\s+(\\d+)\\s*$"));
    enum class Section { none, inputs, outputs, newInputs, newOutputs } section = Section::none;
    for (const QString &line : splitLines(text)) {
        if (line.contains(QLatin1String("Project Control Input"))) {
            section = Section::inputs;
            continue;
        }
        if (line.contains(QLatin1String("Project Control Output"))) {
            section = Section::outputs;
            continue;
        }
        if (line.contains(QLatin1String("New Input"))) {
            section = Section::newInputs;
            continue;
        }
        if (line.contains(QLatin1String("New Output"))) {
            section = Section::newOutputs;
            continue;
        }
        if (line.isEmpty() || line.startsWith(QLatin1String("NO.")) || line.startsWith(QLatin1String("None"))
            || line.startsWith(QLatin1String("===")))
            continue;
        const auto match = row.match(line);
        // A row ahead of the first section heading is dropped, because only the section tells an
        // encoder from a decoder.
        if (!match.hasMatch() || section == Section::none)
            continue;
        const bool encoder = section == Section::inputs || section == Section::newInputs;
        UnitFields fields;
        fields.mac = match.captured(4);
        units.push_back(baseUnit(encoder, padUnitId(match.captured(5)), match.captured(3), fields));
    }
    return settingsFromUnits(units);
}

void mergeSearchIntoSettings(Json &settings, const Json &fragment)
{
    if (!hasUnitList(fragment))
        return;
    if (!hasUnitList(settings)) {
        for (const auto &[key, value] : fragment.items())
            settings[key] = value;
        return;
    }
    Json &known = unitList(settings);
    for (const Json &found : fragment["config get devicejsonstring"]["response"]) {
        if (!found.is_object())
            continue;
        Json *unit = matchingUnit(known, found);
        if (!unit)
            continue;
        if (found.contains("mac") && !found["mac"].is_null())
            (*unit)["mac"] = found["mac"];
        const QString ip = json::memberLooseText(found, "ip");
        if (!ip.isEmpty() && json::memberLooseText(*unit, "ip").isEmpty()) {
            (*unit)["ip"] = ip;
            setPreview(*unit, ip);
        }
    }
}

void preserveUnitEnrichment(const Json &prior, Json &next)
{
    if (!hasUnitList(prior) || !hasUnitList(next))
        return;
    // A copy, since matchingUnit takes a mutable array and `prior` is const.
    Json priorUnits = prior["config get devicejsonstring"]["response"];
    // Collected first: rebinding routes touches the unit list being walked.
    QList<std::tuple<bool, QString, QString>> renames;
    for (Json &unit : unitList(next)) {
        if (!unit.is_object())
            continue;
        const Json *before = matchingUnit(priorUnits, unit);
        if (!before)
            continue;
        const QString old = json::memberLooseText(unit, "aliasName");
        // A null or missing value in the earlier record leaves the new one standing.
        for (const char *key : {"aliasName", "mac", "volumeAll", "volumeInputAnalog", "audioSource", "kvyMode"})
            if (before->contains(key) && !(*before)[key].is_null())
                unit[key] = (*before)[key];
        const QString now = json::memberLooseText(unit, "aliasName");
        if (!old.isEmpty() && !now.isEmpty() && old != now)
            renames.append({json::memberLooseText(unit, "deviceType") == QLatin1String("Transmitter"), old, now});
    }
    // The new fragment was keyed by its own names. If it says "ENC-003" and the earlier poll
    // "Cam", the record is "Cam" by now and the routes still say "ENC-003", which this pass
    // corrects.
    for (const auto &[encoder, old, now] : renames) {
        if (encoder)
            rebindRouteValues(next, old, now);
        else
            rebindRouteKeys(next, old, now);
    }
}

void applyUnitEnrichment(Json &settings, const Json &enc, const Json &dec)
{
    if (!hasUnitList(settings))
        return;
    const auto apply = [&settings](const Json &detail, bool encoder) {
        // A default argument is null and not an object, so a caller can pass details for one kind
        // only.
        if (!detail.is_object())
            return;
        const char *idKey = encoder ? "encId" : "decId";
        // The detail's id is padded before the comparison, the record's id is compared as stored;
        // records therefore have to hold padded ids, as baseUnit expects.
        const QString id = padUnitId(json::memberLooseText(detail, idKey));
        QList<std::pair<QString, QString>> renames;
        for (Json &unit : unitList(settings)) {
            if (!unit.is_object() || !unit.contains(idKey) || json::memberLooseText(unit, idKey) != id)
                continue;
            const QString old = json::memberLooseText(unit, "aliasName");
            if (detail.contains("name") && !detail["name"].is_null())
                unit["aliasName"] = detail["name"];
            // The unit's own status overrides a known address, unlike a search, which only fills
            // an empty one.
            if (detail.contains("ip") && !detail["ip"].is_null()) {
                unit["ip"] = detail["ip"];
                setPreview(unit, json::memberLooseText(detail, "ip"));
            }
            static const char *const encoderKeys[] = {"volumeInputAnalog", "audioSource"};
            static const char *const decoderKeys[] = {"volumeAll", "kvyMode"};
            // The two key arrays must keep the same length: with different lengths the conditional
            // would yield a plain pointer, which a range loop cannot walk.
            for (const char *key : encoder ? encoderKeys : decoderKeys)
                if (detail.contains(key) && !detail[key].is_null())
                    unit[key] = detail[key];
            renames.append({old, json::memberLooseText(unit, "aliasName")});
        }
        // Runs after the loop because rebindRouteValues walks the same unit list. An unchanged
        // name costs nothing, as the rebind functions return at once.
        for (const auto &[old, now] : renames) {
            if (encoder)
                rebindRouteValues(settings, old, now);
            else
                rebindRouteKeys(settings, old, now);
        }
    };
    apply(enc, true);
    apply(dec, false);
}

void rebindRouteKeys(Json &settings, const QString &oldName, const QString &newName)
{
    if (oldName == newName)
        return;
    const std::string from = oldName.toStdString();
    for (const char *name : kUnitRouteMaps) {
        if (!settings.contains(name) || !settings[name].is_object())
            continue;
        Json &map = settings[name];
        if (!map.contains(from))
            continue;
        // Copied before the erase, which destroys the stored value. An entry already under the new
        // name is overwritten.
        Json value = map[from];
        map.erase(from);
        map[newName.toStdString()] = value;
    }
}

void rebindRouteValues(Json &settings, const QString &oldName, const QString &newName)
{
    if (oldName == newName)
        return;
    for (const char *name : kUnitRouteMaps) {
        if (!settings.contains(name) || !settings[name].is_object())
            continue;
        // Several decoders can show the same encoder, so the scan goes on after a hit.
        for (auto &[decoder, encoder] : settings[name].items())
            if (encoder.is_string() && encoder.get<QString>() == oldName)
                encoder = newName;
    }
    if (!hasUnitList(settings))
        return;
    // The receivers carry the encoder's name too, and settingsFromUnits can read routes back from
    // there, so these fields must change with the maps.
    for (Json &unit : unitList(settings)) {
        if (!unit.is_object())
            continue;
        for (const char *field : {"inputMatrix", "inputVideo", "inputAudio"})
            if (unit.contains(field) && unit[field].is_string() && unit[field].get<QString>() == oldName)
                unit[field] = newName;
    }
}

void rebindWallAliases(Json &settings)
{
    if (!settings.is_object() || !settings.contains("vw get") || !settings["vw get"].is_object() || !hasUnitList(settings))
        return;
    // Stays valid through the loops below, which assign only to walls under "vw get" and never
    // touch the unit list.
    const Json &units = settings["config get devicejsonstring"]["response"];
    const auto alias = [&units](const QString &name) {
        for (const Json &unit : units) {
            if (!unit.is_object())
                continue;
            // Besides both names, a true name is matched by its number: "ENC-003" finds the unit
            // whose "encId" is 003, even if that record has no "trueName".
            const bool hit = json::memberLooseText(unit, "trueName") == name || json::memberLooseText(unit, "aliasName") == name
                             || (name.startsWith(QLatin1String("ENC-")) && unit.contains("encId") && json::memberLooseText(unit, "encId") == name.mid(4))
                             || (name.startsWith(QLatin1String("DEC-")) && unit.contains("decId") && json::memberLooseText(unit, "decId") == name.mid(4));
            if (hit)
                return unit.contains("aliasName") ? json::memberLooseText(unit, "aliasName") : name;
        }
        return name;
    };
    for (auto &[key, wall] : settings["vw get"].items()) {
        if (!wall.is_object())
            continue;
        if (isSetText(wall, "tx"))
            wall["tx"] = alias(json::memberLooseText(wall, "tx"));
        if (wall.contains("rx") && wall["rx"].is_array()) {
            // The grid is rebuilt with its shape kept: a row that is no array is copied as it is,
            // and cells come out as text in the same order.
            Json rows = Json::array();
            for (const Json &row : wall["rx"]) {
                if (!row.is_array()) {
                    rows.push_back(row);
                    continue;
                }
                Json cells = Json::array();
                for (const Json &cell : row)
                    cells.push_back(alias(json::looseText(cell)));
                rows.push_back(cells);
            }
            wall["rx"] = rows;
        }
    }
}

// Sources are tried from the surest to the weakest: id field, number in a name, then sequence.
// RefreshSystem relies on the name step for a record that holds nothing but "aliasName".
std::optional<QString> resolveUnitId(const Json &unit, bool isEncoder)
{
    if (!unit.is_object())
        return std::nullopt;
    const char *idKey = isEncoder ? "encId" : "decId";
    if (unit.contains(idKey) && !json::memberLooseText(unit, idKey).trimmed().isEmpty())
        return padUnitId(json::memberLooseText(unit, idKey));
    // "ENC-003", "enc_003" and "E003" all capture 003; the separator is optional and case is
    // ignored.
    static const QRegularExpression encoderName(QStringLiteral("(?:ENC|E)[-_]?(\\d+)"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression decoderName(QStringLiteral("(?:DEC|D)[-_]?(\\d+)"), QRegularExpression::CaseInsensitiveOption);
    for (const char *key : {"trueName", "aliasName"}) {
        const auto match = (isEncoder ? encoderName : decoderName).match(json::memberLooseText(unit, key));
        if (match.hasMatch())
            return padUnitId(match.captured(1));
    }
    // The sequence may be a number or text; blank text and other types give no id.
    if (unit.contains("sequence")) {
        const Json &sequence = unit["sequence"];
        if (sequence.is_number_integer())
            return padUnitId(QString::number(sequence.get<qint64>()));
        if (sequence.is_string() && !sequence.get<QString>().trimmed().isEmpty())
            return padUnitId(sequence.get<QString>());
    }
    return std::nullopt;
}

} // namespace kelzo::kv752
