/*
 * Turns the JSON a switch answers into stored records, sorts the port records into four views, and
 * carries edits of the views back. decodeReply parses a body, and transformResponse reshapes the
 * map into lists of maps without nulls. portViews reads the records under kPortsPath in the switch
 * blocks and numbers the ports across the switches; writeViewsIntoSettings goes the opposite way,
 * matching by switch id and port number. connectedPorts and portLabel derive names from the views.
 * No state is kept between calls: data comes in as arguments and leaves as results or as changes
 * to `settings`.
 */
#include "core/devices/fabric/parser.h"

#include "core/common/json_read.h"
#include "core/devices/fabric/cgi_data.h"
#include "core/devices/fabric/switch_blocks.h"
#include "core/devices/fabric/switch_models.h"

#include <QDebug>
#include <algorithm>
#include <map>

namespace kelzo::fabric {

namespace {

const char *const kViews[] = {"inputs", "outputs", "switch", "trunk"};

void parserLog(const QString &line)
{
    qInfo().noquote() << line;
}

// Values nested deeper than any switch writes them are dropped, so a reply
// cannot make the recursive steps after it (storing, encoding) run out of stack.
constexpr int kMaxDepth = 16;

// transformResponse starts at depth 1, so a list or map at depth 16 keeps its plain values but
// loses the lists and maps inside it. Nulls are left out at each level, which closes up arrays:
// [1, null, 2] becomes [1, 2].
Json transformNested(const Json &value, int depth)
{
    if (value.is_array()) {
        Json list = Json::array();
        for (const Json &element : value)
            if (!element.is_null() && (depth < kMaxDepth || !element.is_structured()))
                list.push_back(transformNested(element, depth + 1));
        return list;
    }
    if (!value.is_object())
        return value;
    Json out = Json::object();
    for (auto it = value.begin(); it != value.end(); ++it)
        if (!it.value().is_null() && (depth < kMaxDepth || !it.value().is_structured()))
            out[it.key()] = transformNested(it.value(), depth + 1);
    return out;
}

// `unusable` stands in for a missing or unreadable number, so the caller decides where such
// records sort and what they can match.
int numberOf(const Json &record, int unusable)
{
    return asInt(json::at(record, {"portNumber"})).value_or(unusable);
}

void sortByNumber(Json &list, int unusable)
{
    // The sort is stable so that records sharing a number, or having none, keep their relative
    // order.
    std::stable_sort(list.begin(), list.end(), [unusable](const Json &a, const Json &b) {
        return numberOf(a, unusable) < numberOf(b, unusable);
    });
}

bool samePort(const Json &a, const Json &b)
{
    // Port numbers repeat from switch to switch, so the switch id has to match as well.
    return asInt(json::at(a, {"portNumber"})) == asInt(json::at(b, {"portNumber"}))
           && asInt(json::at(a, {"switchId"})) == asInt(json::at(b, {"switchId"}));
}

QList<Json> visiblePorts(const Json &ports, const char *view)
{
    QList<Json> shown;
    const Json &entries = json::at(ports, {view});
    if (!entries.is_object())
        return shown;
    // Only a literal false hides a port; an entry without the flag counts as shown.
    for (const Json &entry : entries)
        if (entry.is_object() && json::at(entry, {"show"}) != Json(false))
            shown.append(entry);
    return shown;
}

Json taggedVlansOf(const Json &value)
{
    Json list = Json::array();
    // Integers pass through; other elements are read as text and turned into a number, with 0
    // where that fails, so the list keeps its length.
    for (const Json &element : value)
        list.push_back(element.is_number_integer() ? element : Json(asInt(Json(textOrNumber(element))).value_or(0)));
    return list;
}

} // namespace

std::optional<Json> decodeReply(const QString &body)
{
    if (body.trimmed().isEmpty())
        return std::nullopt;
    try {
        // The decoder may throw on text it cannot read; the catch below turns that into the same
        // empty result as a blank body.
        Json decoded = decodeCgiData(body);
        if (decoded.is_object())
            return decoded;
    } catch (const std::exception &error) {
        parserLog(QStringLiteral("decodeCgiData: ") + QString::fromUtf8(error.what()));
    }
    return std::nullopt;
}

Json transformResponse(const Json &reply)
{
    Json out = Json::object();
    for (auto it = reply.begin(); it != reply.end(); ++it) {
        // A key with a plain value stays and holds an empty list: {"a": {"x": 1}, "n": 5} becomes
        // {"a": [{"x": 1}], "n": []}.
        Json list = Json::array();
        if (it.value().is_array()) {
            for (const Json &element : it.value())
                if (element.is_object())
                    list.push_back(transformNested(element, 1));
        } else if (it.value().is_object()) {
            list.push_back(transformNested(it.value(), 1));
        }
        out[it.key()] = std::move(list);
    }
    return out;
}

Json objectMapFrom(const Json &map)
{
    // Only the top level is filtered; nulls inside nested values stay, unlike in transformNested.
    Json out = Json::object();
    for (auto it = map.begin(); it != map.end(); ++it)
        if (!it.value().is_null())
            out[it.key()] = it.value();
    return out;
}

Json portViews(Json &settings, const Json &previous)
{
    Json views = Json::object();
    std::map<std::string, int> counters;
    for (const char *view : kViews) {
        views[view] = Json::object();
        counters[view] = 1;
    }
    // Searches the four old views, because a port may have changed its mode, and with it its view,
    // since `previous` was built.
    auto oldShow = [&previous](int switchId, int number) -> Json {
        for (const char *view : kViews)
            for (const Json &entry : json::at(previous, {view}))
                if (entry.is_object() && asInt(json::at(entry, {"switchId"})) == switchId
                    && asInt(json::at(entry, {"portNumber"})) == number)
                    return json::at(entry, {"show"});
        return Json();
    };
    const std::string portsKey = kPortsPath.toStdString();
    for (auto it = settings.begin(); it != settings.end(); ++it) {
        Json &block = it.value();
        if (!portListOf(block))
            continue;
        bool ok = false;
        // Switch blocks are keyed by their id as text; a port list under a non-numeric key is
        // logged and passed over.
        const int switchId = QString::fromStdString(it.key()).toInt(&ok);
        if (!ok) {
            parserLog(QStringLiteral("Skipping invalid switch key: ") + QString::fromStdString(it.key()));
            continue;
        }
        Json &records = block[portsKey]["ports"];
        sortByNumber(records, 0);
        for (const Json &record : records) {
            if (!record.is_object())
                continue;
            Json entry = record;
            const std::optional<int> number = asInt(json::at(record, {"portNumber"}));
            if (!number)
                continue;
            entry["portNumber"] = *number;
            const std::optional<int> pvid = asInt(json::at(record, {"pvid"}));
            if (pvid)
                entry["pvid"] = *pvid;
            const QString mode = textOrNumber(json::at(record, {"mode"})).trimmed().toLower();
            if (!mode.isEmpty())
                entry["mode"] = mode.toStdString();
            const Json shown = oldShow(switchId, *number);
            entry["switchId"] = switchId;
            // A port not seen before has no flag and starts out shown.
            entry["show"] = shown.is_boolean() ? shown.get<bool>() : true;
            const char *view = "switch";
            const char *indexKey = "switchIndex";
            // The PVID separates inputs from plain switch ports: access with PVID 20 goes to
            // "inputs", access with PVID 1 stays in "switch". An access port without a usable PVID
            // and a port with an unknown mode stay there too.
            if (mode == QLatin1String("access") && pvid && *pvid != 1) {
                view = "inputs";
                indexKey = "inputIndex";
            } else if (mode == QLatin1String("hybrid")) {
                view = "outputs";
                indexKey = "outputIndex";
                // An output's `input` is the PVID it carries, which connectedPorts matches against
                // the `pvid` of the inputs.
                entry["input"] = pvid ? Json(*pvid) : Json();
            } else if (mode == QLatin1String("trunk")) {
                view = "trunk";
                indexKey = "trunkIndex";
            }
            // The counters run on across switches: with two inputs on the first switch, the first
            // input of the next one gets index 3.
            const int index = counters[view]++;
            entry[indexKey] = index;
            views[view][std::to_string(index)] = std::move(entry);
        }
    }
    return views;
}

void writeViewsIntoSettings(Json &settings, const Json &ports)
{
    const std::string portsKey = kPortsPath.toStdString();
    for (auto it = settings.begin(); it != settings.end(); ++it) {
        if (!it.value().is_object() || !it.value().contains(portsKey))
            continue;
        const QString key = QString::fromStdString(it.key());
        bool ok = false;
        const int switchId = key.toInt(&ok);
        if (!ok) {
            parserLog(QStringLiteral("Error: Invalid switch key '") + key + QStringLiteral("' in settings. Skipping."));
            continue;
        }
        Json &path = it.value()[portsKey];
        Json target = Json::array();
        if (json::at(path, {"ports"}).is_array()) {
            for (const Json &element : path["ports"]) {
                if (!element.is_object())
                    parserLog(QStringLiteral("Warning: Unexpected item type in targetPortListRaw for switch ") + key
                              + QStringLiteral(": ") + toJsonText(element));
                // A malformed element becomes an empty map instead of being skipped, so the list
                // keeps its length.
                target.push_back(element.is_object() ? objectMapFrom(element) : Json::object());
            }
        } else {
            path = Json{{"ports", Json::array()}};
            parserLog(QStringLiteral("Warning: Could not find '") + kPortsPath
                      + QStringLiteral("'['ports'] in settings for switch ") + key + QStringLiteral(". Creating empty list."));
        }
        // Keyed by port number; if a port stands in two views, the later one in kViews wins.
        std::map<int, Json> current;
        for (const char *view : kViews)
            for (const Json &entry : json::at(ports, {view}))
                if (entry.is_object() && asInt(json::at(entry, {"switchId"})) == switchId)
                    if (const std::optional<int> number = asInt(json::at(entry, {"portNumber"})))
                        current[*number] = entry;
        for (const auto &[number, entry] : current) {
            // The fallback -1 keeps a record without a number from being taken for port 0.
            const auto found = std::find_if(target.begin(), target.end(),
                                            [n = number](const Json &record) { return numberOf(record, -1) == n; });
            if (found == target.end()) {
                parserLog(QStringLiteral("Warning: PortNumber %1 not found in targetPortList on switch ").arg(number) + key
                          + QStringLiteral(". Adding new entry."));
                const Json tagged = json::at(entry, {"taggedVlanIds"});
                target.push_back(Json{{"portNumber", number},
                                      {"portAlias", entry.value("portAlias", Json("Port " + std::to_string(number)))},
                                      {"mode", entry.value("mode", Json("access"))},
                                      {"pvid", entry.value("pvid", Json(1))},
                                      {"jumboFrameSize", entry.value("jumboFrameSize", Json(9000))},
                                      {"taggedVlanIds", tagged.is_array() ? taggedVlansOf(tagged) : Json::array()}});
                continue;
            }
            Json &record = *found;
            for (const char *field : {"portAlias", "mode", "pvid", "jumboFrameSize"})
                if (entry.contains(field))
                    record[field] = entry[field];
            // Tagged VLANs come from the entry if it has a list, else they stay as stored; a
            // record with neither gets an empty list, so the field is a list afterwards.
            const Json &tagged = json::at(entry, {"taggedVlanIds"});
            if (tagged.is_array())
                record["taggedVlanIds"] = taggedVlansOf(tagged);
            else if (!json::at(record, {"taggedVlanIds"}).is_array())
                record["taggedVlanIds"] = Json::array();
        }
        sortByNumber(target, -1);
        path["ports"] = std::move(target);
        parserLog(QStringLiteral("Updated ports for switch ") + key + QStringLiteral(": ") + toJsonText(path["ports"]));
    }
}

QStringList connectedPorts(const Json &entry, const Json &ports)
{
    QStringList labels;
    if (!entry.is_object())
        return labels;
    const QList<Json> inputs = visiblePorts(ports, "inputs");
    const QList<Json> outputs = visiblePorts(ports, "outputs");
    const auto same = [&entry](const Json &port) { return samePort(port, entry); };
    // The entry has to be among the shown ports itself; a hidden one matches neither list and gets
    // no labels.
    if (std::any_of(inputs.begin(), inputs.end(), same)) {
        const std::optional<int> pvid = asInt(json::at(entry, {"pvid"}));
        if (!pvid)
            return labels;
        for (const Json &output : outputs)
            if (asInt(json::at(output, {"input"})) == pvid)
                labels << portLabel(output, false);
    } else if (std::any_of(outputs.begin(), outputs.end(), same)) {
        const std::optional<int> input = asInt(json::at(entry, {"input"}));
        if (!input)
            return labels;
        // An output shows a single input, so the search ends at the first match, whereas an input
        // collects the outputs that carry its PVID.
        for (const Json &candidate : inputs)
            if (asInt(json::at(candidate, {"pvid"})) == input) {
                labels << portLabel(candidate, true);
                break;
            }
    }
    return labels;
}

QString portLabel(const Json &entry, bool input)
{
    const QString alias = textOrNumber(json::at(entry, {"portAlias"}));
    if (!alias.isEmpty())
        return alias;
    // `input` has to say which view the entry is from, since inputs and outputs keep their index
    // under different keys.
    const QString index = textOrNumber(json::at(entry, {input ? "inputIndex" : "outputIndex"}));
    return (input ? QStringLiteral("Input") : QStringLiteral("Output")) + index;
}

} // namespace kelzo::fabric
