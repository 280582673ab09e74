/*
 * Turns the unit's wrapped replies into maps and back, builds its "#" command lines, and carries
 * routing between the settings and the port map. Routing has two forms: "o1" to "o8" in the
 * "video.get" map, and "in" and "out" in the port map. Both hold port numbers as text counted from
 * 1, and the "out" lists follow from the "in" values.
 */
#include "core/devices/kv638/parser.h"

#include "core/common/json_read.h"
#include "core/common/value_helpers.h"
#include "core/devices/kinds/status_matrix/status_dialect.h"

namespace kelzo::kv638 {

using sxmatrix::SxCommandLine;

namespace {

std::string kv638Key(const char *stem, int n)
{
    return stem + std::to_string(n);
}

} // namespace

// Output n starts on input n, so "o3" is "3"; the audio decoder starts on source 0, the first one.
Json defaultSettings(const QString &account)
{
    Json video = Json::object();
    for (int n = 1; n <= kPorts; ++n)
        video[kv638Key("o", n)] = std::to_string(n);
    video["group"] = "0";
    video["account"] = account.toStdString();
    video["gui"] = "V1.0.3";
    video["mcu"] = "1V0";
    Json settings = Json::object();
    settings[kVideoPath] = video;
    settings[kAudioPath] = Json{{"dec", "0"}};
    return settings;
}

Json defaultPorts()
{
    Json ports = Json::object();
    for (int n = 1; n <= kPorts; ++n) {
        const std::string key = std::to_string(n);
        ports["outputs"][key] = Json{{"position", key}, {"name", kv638Key("Output", n)}, {"in", key}};
        ports["inputs"][key] = Json{{"position", key}, {"name", kv638Key("Input", n)}, {"out", Json::array({key})}};
    }
    return ports;
}

Json defaultModes()
{
    Json modes = Json::object();
    for (int n = 1; n <= kPresets; ++n)
        modes[std::to_string(n)] = Json{{"name", kv638Key("Preset", n)}, {"data", Json::object()}};
    return modes;
}

std::optional<Json> parseStateReply(const QString &path, const QString &body, QString *why)
{
    const auto fail = [why, &body](const QString &what) -> std::optional<Json> {
        if (why)
            *why = what + QStringLiteral(" (a reply of %1 characters)").arg(body.size());
        return std::nullopt;
    };
    QString text = body;
    text.remove(QLatin1Char(' '));
    text.remove(QLatin1Char('\t'));
    // Without "(" the cut starts at the first character.
    const qsizetype open = text.indexOf(QLatin1Char('(')) + 1;
    QString inner;
    if (path == QLatin1String(kVideoPath)) {
        // For jsonp({"o1":"1",}) open is 6 and the last ",}" is at 15, so the cut is {"o1":"1" and
        // the brace is put back. The comma has to go, as JSON allows none after the last member.
        const qsizetype end = text.lastIndexOf(QLatin1String(",}"));
        if (end < open)
            return fail(QStringLiteral("no \",}\" closes the object"));
        inner = text.mid(open, end - open) + QLatin1Char('}');
    } else {
        // The audio object is taken whole, from the first "(" to the last ")". A missing ")" gives
        // -1, which is below any value of open and so fails the test.
        const qsizetype end = text.lastIndexOf(QLatin1Char(')'));
        if (end < open)
            return fail(QStringLiteral("no \")\" closes the call"));
        inner = text.mid(open, end - open);
    }
    Json decoded;
    try {
        decoded = jsonDecode(inner);
    } catch (const std::exception &) {
        return fail(QStringLiteral("the object does not read as JSON"));
    }
    // A list or a bare number can be valid JSON too, but callers look members up by key.
    if (!decoded.is_object())
        return fail(QStringLiteral("the reply holds no map"));
    return decoded;
}

QByteArray stateReplyText(const QString &path, const Json &state)
{
    QByteArray members;
    for (const auto &[key, value] : state.items())
        members += QByteArray::fromStdString(Json(key).dump()) + ':' + QByteArray::fromStdString(value.dump()) + ',';
    // Each member was written with a comma after it. The video reply keeps the last one, because
    // parseStateReply looks for ",}"; the audio reply drops it.
    if (path == QLatin1String(kVideoPath))
        return "jsonp({" + members + "})";
    members.chop(1);
    return "jsonp({" + members + "})";
}

// Outputs are written first, because the input lists are then built from their "in" values.
void writeRoutingIntoPorts(const Json &settings, Json &ports)
{
    const Json &video = json::at(settings, {kVideoPath});
    for (int n = 1; n <= kPorts; ++n) {
        Json &output = ports["outputs"][std::to_string(n)];
        if (!output.is_object())
            output = Json{{"name", kv638Key("Output", n)}};
        output["position"] = std::to_string(n);
        // A route the unit did not name becomes "", which matches no input below.
        output["in"] = json::memberText(video, kv638Key("o", n).c_str()).toStdString();
    }
    for (int j = 1; j <= kPorts; ++j) {
        Json &input = ports["inputs"][std::to_string(j)];
        if (!input.is_object())
            input = Json{{"position", std::to_string(j)}, {"name", kv638Key("Input", j)}};
        // With "o2" and "o7" both "3", input 3 gets ["2","7"]; an input shown on no output gets an
        // empty list.
        Json out = Json::array();
        for (int k = 1; k <= kPorts; ++k)
            if (json::memberText(ports["outputs"][std::to_string(k)], "in") == QString::number(j))
                out.push_back(std::to_string(k));
        input["out"] = out;
    }
}

// Only the "o" keys are written; the other members of "video.get" stay.
void writePortsIntoSettings(const Json &ports, Json &settings)
{
    for (int n = 1; n <= kPorts; ++n)
        settings[kVideoPath][kv638Key("o", n)] =
            json::memberText(json::at(ports, {"outputs", std::to_string(n)}), "in").toStdString();
}

QString routeBody(const QList<int> &outputs, int input)
{
    // Repeats are dropped before counting: 2, 2, 3 gives two lines. Eight distinct numbers are
    // taken as all outputs, so the caller must have checked their range.
    QList<int> distinct;
    for (const int o : outputs)
        if (!distinct.contains(o))
            distinct << o;
    if (distinct.size() == kPorts)
        return SxCommandLine(QStringLiteral("#video_d out0")).set(QStringLiteral("matrix"), input).text();
    QString body;
    for (const int o : outputs)
        body += SxCommandLine(QStringLiteral("#video_d out") + QString::number(o)).set(QStringLiteral("matrix"), input).text();
    return body;
}

// Both parts get the same value; the demo refuses a line where they differ.
QString audioBody(int source)
{
    return SxCommandLine(QStringLiteral("#audio_d")).set(QStringLiteral("iis"), source).set(QStringLiteral("spdif"), source).text();
}

QString presetBody(int number, bool save)
{
    return SxCommandLine(QStringLiteral("#group") + QString::number(number)).set(QStringLiteral("exe"), save ? 1 : 2).text();
}

} // namespace kelzo::kv638
