/*
 * Turns a frame of controller text into a filed reply, and the filed replies into the port model
 * with its inputs, outputs, scenes, groups and video walls. parseReply() names the kind and brings
 * the body into JSON; parsePortModel() then lays the replies over the current model in a fixed
 * order, units first, then routes, scenes and walls. Units are matched by "trueName" in the dump
 * but by "aliasName" in routes and walls. The user's "show" flags live in the model and are
 * carried over whenever an entry is replaced.
 */
#include "core/devices/kv670/parser.h"

#include "core/common/value_helpers.h"
#include "core/devices/kv670/commands.h"
#include "platform/kelzo_exception.h"

#include <QDebug>
#include <QRegularExpression>
#include <algorithm>

namespace kelzo::kv670 {

namespace {

// The lists a model made here always has, empty or not, so later code can index them without a
// check.
const char *const kListKeys[] = {"inputs", "outputs", "scenes", "groups", "videoWalls"};
const char *const kDump = "config get devicejsonstring";
const char *const kScenes = "config get scenejsonstring";

// The value must be a string and match exactly, upper and lower case included. A missing key never
// matches, not even an empty `text`, but an empty string in the record does.
bool isText(const Json &record, const char *key, const QString &text)
{
    return record.is_object() && record.contains(key) && record[key].is_string() && jsonText(record, key) == text;
}

// A "sequence" as the controller gives it: a number or a number in text; 0 otherwise.
qint64 sequenceOf(const Json &record)
{
    if (!record.is_object() || !record.contains("sequence"))
        return 0;
    const Json &value = record["sequence"];
    if (value.is_number_integer())
        return value.get<qint64>();
    // A fraction is cut toward zero: 2.7 gives 2.
    if (value.is_number())
        return qint64(value.get<double>());
    return value.is_string() ? QString::fromStdString(value.get<std::string>()).trimmed().toLongLong() : 0;
}

// Entries without a readable sequence count as 0 and so stand before 1. The stable sort leaves
// entries of equal sequence in their earlier order.
void sortBySequence(Json &list)
{
    if (list.is_array())
        std::stable_sort(list.begin(), list.end(), [](const Json &a, const Json &b) { return sequenceOf(a) < sequenceOf(b); });
}

// Finds the list that parseReply() wrapped under "response". A reply that came as plain text sits
// under the same key as a string, and counts as an empty list here.
const Json &responseList(const Json &settings, const char *key)
{
    static const Json none = Json::array();
    if (!settings.is_object() || !settings.contains(key) || !settings[key].is_object())
        return none;
    const Json &reply = settings[key];
    return reply.contains("response") && reply["response"].is_array() ? reply["response"] : none;
}

const Json &mapAt(const Json &settings, const char *key)
{
    // Static because callers loop over `items()` of the result, which refers to the object without
    // copying it.
    static const Json none = Json::object();
    return settings.is_object() && settings.contains(key) && settings[key].is_object() ? settings[key] : none;
}

// "show" of the first entry named alike among the current ones; shown when there is none.
void carryShow(Json &entry, const Json &current, const char *key)
{
    const QString name = jsonText(entry, key);
    if (current.is_array())
        for (const Json &old : current)
            if (isText(old, key, name)) {
                if (old.contains("show")) {
                    entry["show"] = old["show"];
                    return;
                }
                // The first entry of that name decides; without a flag of its own, later ones of
                // the same name are not asked.
                break;
            }
    // A "show" that came with the new entry stays when the old one had none.
    if (!entry.contains("show"))
        entry["show"] = true;
}

// The new entry takes the old one's place in the list, and fields it lacks are lost. A "show" flag
// to be kept must therefore be carried over before the call.
void replaceOrAppend(Json &list, Json entry, const char *key)
{
    if (Json *same = entryNamed(list, key, jsonText(entry, key)))
        *same = std::move(entry);
    else
        list.push_back(std::move(entry));
}

// Lays the dump's units over the list by own name. A known unit keeps its position and "show"
// flag, and its other fields become those of the dump, so the routes have to be applied again
// afterwards. Units the dump does not name stay. A unit that throws is logged and the rest are
// still merged.
void mergeUnits(Json &list, const Json &units, const char *what)
{
    // Taken by value, since the copy gets the old flag and is then moved into the list.
    for (Json unit : units) {
        try {
            Json *same = entryNamed(list, "trueName", jsonText(unit, "trueName"));
            if (!same) {
                list.push_back(std::move(unit));
                continue;
            }
            if (same->contains("show"))
                unit["show"] = (*same)["show"];
            *same = std::move(unit);
        } catch (const std::exception &error) {
            qInfo().noquote() << QStringLiteral("Exception in %1 handling: ").arg(QLatin1String(what)) + QString::fromUtf8(error.what());
        }
    }
}

// Builds the groups anew from the units, each of which carries its group as the first element of
// its "group" list. A group that no unit names any more is gone; from the old list just the "show"
// flags survive. Two decoders that both name group "Bar" with sequence 1 give one group with two
// entries in "decoders".
Json buildGroups(const Json &devices, const Json &currentGroups)
{
    Json groups = Json::array();
    for (const Json &device : devices) {
        // Whatever is no transmitter goes to "decoders", so the caller passes just transmitters
        // and receivers.
        const bool encoder = isText(device, "deviceType", QStringLiteral("Transmitter"));
        if (!device.contains("group") || !device["group"].is_array() || device["group"].empty() || !device["group"][0].is_object())
            continue;
        Json group = device["group"][0];
        const char *members = encoder ? "encoders" : "decoders";
        if (!entryNamed(groups, "name", jsonText(group, "name"))) {
            group[members] = Json::array({device});
            groups.push_back(std::move(group));
            continue;
        }
        Json *same = nullptr;
        // To join a group, a unit must agree with it in both name and sequence.
        for (Json &candidate : groups)
            if (candidate.value("name", Json()) == group.value("name", Json())
                && candidate.value("sequence", Json()) == group.value("sequence", Json())) {
                same = &candidate;
                break;
            }
        if (!same)
            continue;
        if (!same->contains(members) || !(*same)[members].is_array())
            (*same)[members] = Json::array();
        replaceOrAppend((*same)[members], device, "trueName");
    }
    for (Json &group : groups) {
        for (const char *members : {"decoders", "encoders"})
            if (group.contains(members))
                sortBySequence(group[members]);
        carryShow(group, currentGroups, "name");
    }
    sortBySequence(groups);
    return groups;
}

// What applyRoutes() needs to keep a held route: the outputs as they were before the dump, and the
// test for a hold. Both are references to values that parsePortModel() keeps alive during the
// calls.
struct Routes
{
    const Json &outputsBefore;
    const RouteHeld &held;
};

// Writes one reply's routes into the outputs: with `key` "inputVideo", the pair "RX1": "TX2" sets
// that field to "TX2" on the output whose alias is RX1. `addMissing` says whether an unknown
// receiver becomes a new output holding just alias and route.
void applyRoutes(Json &outputs, const Json &routes, const char *kind, const char *key, bool addMissing, const Routes &kept)
{
    for (const auto &[rx, tx] : routes.items()) {
        const QString name = QString::fromStdString(rx);
        // `held` may be empty, in which case the reply always wins.
        if (kept.held && kept.held(QLatin1String(kind), name)) {
            // The dump's entry took the output's place: it shows the held route again.
            const Json *before = nullptr;
            for (const Json &entry : kept.outputsBefore)
                if (isText(entry, "aliasName", name)) {
                    before = &entry;
                    break;
                }
            Json *output = entryNamed(outputs, "aliasName", name);
            // Restores the value from before the dump and ignores the reply's. Without an earlier
            // value the output stays as the dump left it, and a held route never adds an output.
            if (output && before && before->contains(key))
                (*output)[key] = (*before)[key];
            continue;
        }
        if (Json *output = entryNamed(outputs, "aliasName", name))
            (*output)[key] = tx;
        else if (addMissing)
            outputs.push_back(Json{{"aliasName", name}, {key, tx}});
    }
}

// Gives an output the preview addresses of the encoder it shows, found by alias. It needs
// "inputVideo" to be up to date, so it runs after the video routes.
void setPreviews(Json &outputs, const Json &inputs)
{
    for (Json &output : outputs) {
        try {
            if (!output.is_object() || !output.contains("inputVideo") || !output["inputVideo"].is_string())
                continue;
            const QString source = jsonText(output, "inputVideo");
            // These two texts stand in the place of a name and would only bring a useless search
            // and log line.
            if (source == QLatin1String("null") || source == QLatin1String("N/A"))
                continue;
            const Json *input = nullptr;
            for (const Json &candidate : inputs)
                if (isText(candidate, "aliasName", source)) {
                    input = &candidate;
                    break;
                }
            if (!input) {
                qInfo().noquote() << QStringLiteral("No matching input found for output: ") + source;
                continue;
            }
            if (const QString ip = jsonText(*input, "ip"); !ip.isEmpty()) {
                output["previewJpgUrl"] = Commands::previewUrl(ip, PreviewType::jpg);
                output["previewMjpegUrl"] = Commands::previewUrl(ip, PreviewType::mjpeg);
            }
        } catch (const std::exception &error) {
            qInfo().noquote() << QStringLiteral("Exception in matching input handling: ") + QString::fromUtf8(error.what());
        }
    }
}

// Reads the body as pairs of transmitter and receiver and keys them by receiver: "TX1 RX1 TX1 RX2"
// becomes {"RX1": "TX1", "RX2": "TX1"}. Keyed by transmitter, one that feeds several receivers
// would keep just the last. A repeated receiver keeps its last source, and an odd last piece is
// dropped. Names must not contain spaces, or the pairs shift.
Json matrixPairs(const QString &body)
{
    static const QRegularExpression space(QStringLiteral("\\s+"));
    const QStringList pieces = body.split(space, Qt::SkipEmptyParts);
    Json routes = Json::object();
    for (qsizetype i = 0; i + 1 < pieces.size(); i += 2)
        routes[pieces[i + 1].toStdString()] = pieces[i];
    return routes;
}

// Reads a wall line followed by its row lines: "Wall1 TX1" and then "Row 1: RX1 RX2" give wall
// "Wall1" with "tx" "TX1" and "rx" [["RX1", "RX2"]]. Rows are kept in the order they come; the
// number in the line is not used.
Json videoWalls(const QString &body)
{
    static const QRegularExpression rowLine(QStringLiteral("Row (\\d+): (.+)"));
    Json walls = Json::object();
    std::string current;
    for (QString line : body.split(QLatin1Char('\n'))) {
        // The controller ends its lines with a carriage return too; it is no part of a name.
        line.remove(QLatin1Char('\r'));
        if (line.trimmed().isEmpty())
            continue;
        // Tested before the wall line, because "Row 1: ..." would otherwise pass as a wall named
        // "Row". A row before the first wall has nowhere to go and is dropped.
        if (const QRegularExpressionMatch row = rowLine.match(line); row.hasMatch()) {
            if (!current.empty() && walls.contains(current))
                walls[current]["rx"].push_back(row.captured(2).split(QLatin1Char(' ')));
            continue;
        }
        const QStringList pieces = line.split(QLatin1Char(' '));
        const QString name = pieces[0].trimmed();
        // A wall line with just a name gets the text "null" as its source.
        const QString tx = pieces.size() < 2 ? QStringLiteral("null") : pieces[1].trimmed();
        current = name.toStdString();
        walls[current] = Json{{"videoWallName", name}, {"tx", tx}, {"rx", Json::array()}};
    }
    return walls;
}

} // namespace

// The names under which replies are filed, which parsePortModel() also reads them by. Position
// counts: replyKindOf() picks a kind by its index, so both lists need the same order and length.
const QStringList &replyKinds()
{
    static const QStringList kinds = {QStringLiteral("Welcome to the KV-IP604C"), QStringLiteral("config get devicejsonstring"),
                                      QStringLiteral("config get device status"), QStringLiteral("config get scenejsonstring"),
                                      QStringLiteral("matrix get"),               QStringLiteral("matrix audio get"),
                                      QStringLiteral("matrix video get"),         QStringLiteral("vw get"),
                                      QStringLiteral("scene get")};
    return kinds;
}

QString replyKindOf(const QString &frame)
{
    static const QStringList recognition = {QStringLiteral("Welcome to the KV-IP604C"), QStringLiteral("device json string"),
                                            QStringLiteral("devices status info"),      QStringLiteral("scene json string:"),
                                            QStringLiteral("matrix information:"),      QStringLiteral("matrix audio information:"),
                                            QStringLiteral("matrix video information:"), QStringLiteral("Video wall information:"),
                                            QStringLiteral("scene list:")};
    // The first text found anywhere in the frame decides. "matrix audio information:" does not
    // contain "matrix information:", so the three matrix replies are not mixed up.
    for (qsizetype i = 0; i < recognition.size(); ++i)
        if (frame.contains(recognition[i]))
            return replyKinds()[i];
    return kHeartbeat;
}

// The body is what follows the first colon, trimmed: "matrix information:" and a line "TX1 RX1"
// leave "TX1 RX1". Its shape is looked at before its kind, so a body in braces or brackets is
// decoded as JSON whatever the header says. It can throw on a malformed body, and the caller has
// to expect that.
ParsedReply parseReply(const QString &frame)
{
    ParsedReply reply{replyKindOf(frame), Json()};
    const qsizetype colon = frame.indexOf(QLatin1Char(':'));
    const QString body = (colon < 0 ? frame : frame.mid(colon + 1)).trimmed();
    if (body.startsWith(QLatin1Char('{')) && body.endsWith(QLatin1Char('}'))) {
        reply.value = jsonDecode(body);
        if (!reply.value.is_object())
            throw KelzoException(QStringLiteral("the reply is no JSON object"));
    } else if (body.startsWith(QLatin1Char('[')) && body.endsWith(QLatin1Char(']'))) {
        Json list = jsonDecode(body);
        if (!list.is_array())
            throw KelzoException(QStringLiteral("the reply is no JSON list"));
        reply.value = {{"response", std::move(list)}};
    } else if (reply.kind == QLatin1String("matrix get") || reply.kind == QLatin1String("matrix audio get")
               || reply.kind == QLatin1String("matrix video get")) {
        reply.value = matrixPairs(body);
    } else if (reply.kind == QLatin1String("vw get")) {
        reply.value = videoWalls(body);
    } else if (reply.kind == QLatin1String("scene get")) {
        // The plain scene list is acknowledged but its text not kept; the model takes its scenes
        // from the JSON reply.
        reply.value = Json::object();
    } else {
        reply.value = {{"response", body}};
    }
    return reply;
}

Json emptyPortModel()
{
    Json ports = Json::object();
    for (const char *key : kListKeys)
        ports[key] = Json::array();
    return ports;
}

// Returns the first match, or null when there is none or `list` is no array. The pointer goes
// stale when the list grows, so use it before the next push_back.
Json *entryNamed(Json &list, const char *key, const QString &name)
{
    if (!list.is_array())
        return nullptr;
    for (Json &entry : list)
        if (isText(entry, key, name))
            return &entry;
    return nullptr;
}

// Starts from a copy of `current` and lays on what `settings` holds; a reply that is missing
// leaves its part as it was. The steps depend on each other: the dump replaces whole units, routes
// and wall names are then written into them, and the groups copy the finished units last.
Json parsePortModel(const Json &current, const Json &settings, const RouteHeld &held)
{
    Json ports = Json::object();
    for (const char *key : kListKeys)
        ports[key] = current.is_object() && current.contains(key) && current[key].is_array() ? current[key] : Json::array();
    // Real copies, since the lists in `ports` are overwritten below while the old flags and routes
    // are still needed.
    const Json currentGroups = ports["groups"];
    const Json outputsBefore = ports["outputs"];
    const Routes kept{outputsBefore, held};
    const Json &dump = responseList(settings, kDump);
    if (!dump.empty()) {
        Json transmitters = Json::array();
        Json receivers = Json::array();
        for (const Json &device : dump) {
            if (isText(device, "deviceType", QStringLiteral("Transmitter")))
                transmitters.push_back(device);
            else if (isText(device, "deviceType", QStringLiteral("Receiver")))
                receivers.push_back(device);
        }
        mergeUnits(ports["inputs"], transmitters, "input");
        mergeUnits(ports["outputs"], receivers, "output");
        // Filtered again because buildGroups() would count a device of another type as a decoder.
        Json units = Json::array();
        for (const Json &device : dump)
            if (isText(device, "deviceType", QStringLiteral("Transmitter")) || isText(device, "deviceType", QStringLiteral("Receiver")))
                units.push_back(device);
        ports["groups"] = buildGroups(units, currentGroups);
    }
    Json &outputs = ports["outputs"];
    // The whole-matrix reply goes first and may add outputs, so the video reply, which adds none,
    // finds them.
    applyRoutes(outputs, mapAt(settings, "matrix get"), "matrix get", "inputMatrix", true, kept);
    const Json &video = mapAt(settings, "matrix video get");
    if (!video.empty()) {
        applyRoutes(outputs, video, "matrix video get", "inputVideo", false, kept);
        setPreviews(outputs, ports["inputs"]);
    }
    applyRoutes(outputs, mapAt(settings, "matrix audio get"), "matrix audio get", "inputAudio", true, kept);
    const Json currentScenes = ports["scenes"];
    // Scenes are matched by name and replaced in place; one that the reply no longer names stays
    // in the model.
    for (const Json &scene : responseList(settings, kScenes)) {
        if (!scene.is_object())
            continue;
        Json entry = scene;
        carryShow(entry, currentScenes, "name");
        replaceOrAppend(ports["scenes"], std::move(entry), "name");
    }
    const Json currentWalls = ports["videoWalls"];
    for (const auto &[name, wall] : mapAt(settings, "vw get").items()) {
        if (!wall.is_object())
            continue;
        Json entry = wall;
        carryShow(entry, currentWalls, "videoWallName");
        // Marks the outputs that belong to the wall: with rows [["RX1", "RX2"]] the outputs with
        // the aliases RX1 and RX2 get this wall's name. Names that match no output are passed
        // over.
        if (entry.contains("rx") && entry["rx"].is_array())
            for (const Json &row : entry["rx"])
                if (row.is_array())
                    for (const Json &rx : row)
                        if (rx.is_string())
                            if (Json *output = entryNamed(outputs, "aliasName", QString::fromStdString(rx.get<std::string>())))
                                (*output)["videoWallName"] = entry["videoWallName"];
        replaceOrAppend(ports["videoWalls"], std::move(entry), "videoWallName");
    }
    refreshGroupMembers(ports);
    return ports;
}

// Copies the "show" flags from `old` to the entries of the same name in `ports` and touches no
// other field. Units go by own name, so a changed alias does not lose the flag. Entries found on
// one side alone are left as they are.
void keepShowFlags(const Json &old, Json &ports)
{
    const std::pair<const char *, const char *> lists[] = {
        {"inputs", "trueName"}, {"outputs", "trueName"}, {"scenes", "name"}, {"groups", "name"}, {"videoWalls", "videoWallName"}};
    for (const auto &[list, key] : lists) {
        if (!old.contains(list) || !old[list].is_array() || !ports.contains(list) || !ports[list].is_array())
            continue;
        for (const Json &entry : old[list])
            if (entry.is_object() && entry.contains("show"))
                if (Json *same = entryNamed(ports[list], key, jsonText(entry, key)))
                    (*same)["show"] = entry["show"];
    }
    // Group members are copies of the units, so they would still carry the old flags.
    refreshGroupMembers(ports);
}

// Replaces the members of the groups with the present entries of "inputs" and "outputs", found by
// own name. It has to run after any change to those lists that the groups should show. A member
// without an entry keeps its old copy.
void refreshGroupMembers(Json &ports)
{
    if (!ports.is_object() || !ports.contains("groups") || !ports["groups"].is_array())
        return;
    for (Json &group : ports["groups"]) {
        if (!group.is_object())
            continue;
        for (const auto &[members, list] : {std::pair{"encoders", "inputs"}, std::pair{"decoders", "outputs"}}) {
            if (!group.contains(members) || !group[members].is_array() || !ports.contains(list))
                continue;
            for (Json &member : group[members])
                if (const Json *entry = entryNamed(ports[list], "trueName", jsonText(member, "trueName")))
                    member = *entry;
        }
    }
}

} // namespace kelzo::kv670
