/*
 * Runs a 4x4 matrix over HTTP from three maps: settings holds the pairs last read for each
 * resource, while ports and modes hold the names and routing that derive turns into the shown
 * state. A poll gathers its replies in a copy and takes them over together at the end. A command
 * changes the maps, shows the result through changedLocally and posts its "#" lines to
 * "video.set". Inputs count from 0 in the maps but from 1 in commands and in the shown state, so
 * setRoute, derive and applyLayout each shift by one.
 */
#include "core/devices/kv641/device.h"

#include "core/common/value_helpers.h"
#include "core/data/device_data.h"
#include "core/devices/framework/device_record.h"
#include "core/devices/framework/login_problem.h"
#include "core/devices/framework/routed_matrix_state.h"
#include "core/devices/kinds/status_matrix/layout_catalog.h"
#include "core/services/http/http_service.h"
#include "core/services/http/http_types.h"

#include <QCoro/QCoroTimer>
#include <QDateTime>
#include <QDebug>
#include <QPointer>

namespace kelzo::kv641 {

using sxmatrix::SxCommandLine;

namespace {

constexpr char kUserAgent[] =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/91.0.4472.124 Safari/537.36";

std::string numbered(const char *stem, int n)
{
    return stem + std::to_string(n);
}

sxmatrix::StatusMatrixRow kv641Row()
{
    sxmatrix::StatusMatrixRow row = sxmatrix::StatusMatrixRow::shaped(kPorts, kPorts, kPresets);
    row.loginWrong = QStringLiteral("6");
    row.logName = QStringLiteral("KV-641: ");
    row.postRule.attempts = 2;
    return row;
}

} // namespace

// Names and routes are text, like the pairs a poll stores, since videoValue and parsePorts accept
// nothing else. Inputs count from 0, so output 1 starts on "0", which is input 1.
Json defaultSettings()
{
    Json video = Json::object();
    Json audio = Json::object();
    Json edid = Json::object();
    for (int n = 1; n <= kPorts; ++n) {
        video[numbered("o", n)] = std::to_string(n - 1);
        video[numbered("i", n)] = numbered("Input", n);
        video[numbered("on", n)] = numbered("Output", n);
        video[numbered("x", n)] = "0";
        video[numbered("y", n)] = "0";
        audio[numbered("a", n)] = "1";
        audio[numbered("d", n)] = "30";
        audio[numbered("n", n)] = numbered("Output", n);
        edid[numbered("e", n)] = "0";
        edid[numbered("ie", n)] = "2160P30 444 LPCM2.0";
        edid[numbered("n", n)] = numbered("Input", n);
    }
    for (int n = 1; n <= kPresets; ++n)
        video[numbered("s", n)] = numbered("Preset", n);
    video["mode"] = "1";
    video["out"] = "0000";
    video["in"] = "0000";
    audio["out"] = "0000";
    edid["de1"] = "2160P30 444 LPCM2.0";
    edid["de2"] = "1080P60 444 LPCM2.0";
    edid["de3"] = "2160P60 444 LPCM2.0";
    edid["ue1"] = "2160P30 444 LPCM2.0";
    edid["in"] = "0000";
    Json settings = Json::object();
    settings["video.get"] = video;
    settings["audio.get"] = audio;
    settings["edid.get"] = edid;
    settings["network.get"] = Json{{"ver", "1.0"}, {"mac", "00:00:00:00:00:00"}, {"ip", "192.168.1.168"},
                                   {"gw", "192.168.1.1"}, {"sub", "255.255.255.0"}, {"hdcp", "0"}};
    settings["all"] = Json::array();
    settings["commands"] = Json{{"mode", Json{{"syntax", "#mode:%d"}, {"range", Json::array({0, 29})}}}};
    return settings;
}

// Ports and modes are filled before show, because derive reads them and not the settings.
Device::Device(const FamilyServices &context) : StatusMatrixDevice(context, kv641Row())
{
    settings = defaultSettings();
    for (int n = 1; n <= kPorts; ++n) {
        ports["outputs"][std::to_string(n)] = Json{{"name", numbered("Output", n)}, {"in", std::to_string(n - 1)}};
        ports["inputs"][std::to_string(n)] = Json{{"name", numbered("Input", n)}};
    }
    for (int n = 1; n <= kPresets; ++n)
        modes[std::to_string(n)] = Json{{"val", n}, {"name", numbered("Preset", n)}, {"data", Json::object()}};
    show(derive());
}

void Device::restoreState()
{
    // Stored settings count only when they hold a "video.get" object, the entry that routes and
    // names are read from.
    restoreStoredMaps([](const Json &stored) { return stored.value("video.get", Json()).is_object(); });
    // Writes the routing of the settings over that of the ports, so the two maps agree after a
    // restore.
    parsePorts(settings);
}

// A missing key and a value that is not text both give an empty string, so callers cannot tell
// them from an empty name.
QString Device::videoValue(const std::string &key) const
{
    const Json value = settings.value("video.get", Json::object()).value(key, Json());
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}

// A route the unit left out or gave as no input keeps the one shown.
Json Device::parsePorts(const Json &from)
{
    const Json video = from.value("video.get", Json::object());
    for (int n = 1; n <= kPorts; ++n) {
        // "o2" = "3" sets output 2 to "3", which is shown as input 4. A value of "4", "-1" or no
        // number at all fails the test below.
        const Json value = video.value(numbered("o", n), Json());
        bool ok = false;
        const int input = value.is_string() ? QString::fromStdString(value.get<std::string>()).toInt(&ok) : -1;
        if (ok && input >= 0 && input < kPorts)
            ports["outputs"][std::to_string(n)]["in"] = std::to_string(input);
    }
    return ports;
}

Json Device::parsePresets(const Json &from)
{
    // Builds a new map and leaves `modes` to the caller. Only names are read from the reply: a
    // missing one becomes "Preset<n>", an empty one stays empty, and "data" starts empty in each
    // slot.
    Json presets = Json::object();
    const Json video = from.value("video.get", Json::object());
    for (int n = 1; n <= kPresets; ++n) {
        const Json name = video.value(numbered("s", n), Json());
        presets[std::to_string(n)] =
            Json{{"val", n}, {"name", name.is_string() ? name : Json(numbered("Preset", n))}, {"data", Json::object()}};
    }
    return presets;
}

MatrixState Device::derive() const
{
    QList<int> feeds;
    for (int n = 1; n <= kPorts; ++n) {
        // A stored "2" becomes feed 3; text that is no number becomes -1.
        const QString routed = QString::fromStdString(
            ports.value("outputs", Json::object()).value(std::to_string(n), Json::object()).value("in", std::string("-1")));
        bool ok = false;
        const int feed = routed.toInt(&ok) + 1;
        feeds << (ok ? feed : -1);
    }
    return routedMatrixState(portMapNames(ports, "inputs", kPorts), portMapNames(ports, "outputs", kPorts), feeds,
                             presetMapNames(modes, kPresets, QStringLiteral("Preset")));
}

// Callers update ports or modes first, as derive reads those; a change made in the settings alone
// would not show.
void Device::changedLocally(DeviceChanges what)
{
    noteLocalChange();
    publishLocal(derive());
    Q_EMIT changed(what);
}

// Works on a copy until the requests are done. The pass ends early, with the settings untouched,
// when pollRead gives no reply, a status is 500 or more, or keepPass answers false. Any other
// status than 200 leaves that resource's last pairs in place and the pass goes on.
QCoro::Task<> Device::pollPass(PollPass pass)
{
    QPointer<Device> self(this);
    QStringList resources{QStringLiteral("video.get"), QStringLiteral("audio.get")};
    // The "edid.get" pairs are asked for only while none are kept; otherwise a pass makes two
    // requests.
    if (!settings.value("edid.get", Json()).is_object() || settings["edid.get"].empty())
        resources << QStringLiteral("edid.get");
    // Spreads the requests over about a second: two get 500 ms each, three get 333 ms.
    const auto pace = std::chrono::milliseconds(1000 / resources.size());
    HttpHeaders headers{{"Cookie", cookie().toUtf8()}, {"User-Agent", kUserAgent}};
    HttpOptions options = HttpService::createOptions(QString(), headers);
    Json read = settings;
    for (const QString &resource : resources) {
        const QString url = recordUrl(item, QLatin1Char('/') + resource
                            + QString::number(QDateTime::currentMSecsSinceEpoch() * 1000));
        const std::optional<HttpResponse> reply = co_await pollRead(url, options, QStringLiteral("getAllSettings: "));
        if (!self || !reply)
            co_return;
        if (reply->statusCode == 200) {
            const QMap<QString, QString> pairs = extractKeyValuePairs(QString::fromUtf8(reply->body));
            // An expired session's page or unquoted values carry no pair: that is no state of the unit.
            if (pairs.isEmpty()) {
                qInfo().noquote() << QStringLiteral("getAllSettings: ") + resource + QStringLiteral(" sent no pairs; the last ones are kept");
            } else {
                Json entry = Json::object();
                for (auto it = pairs.cbegin(); it != pairs.cend(); ++it)
                    entry[it.key().toStdString()] = it.value().toStdString();
                // The entry is replaced as a whole, so a key absent from this reply is gone from
                // the copy too.
                read[resource.toStdString()] = entry;
            }
        } else if (reply->statusCode >= 500) {
            qInfo().noquote() << QStringLiteral("getAllSettings: status %1").arg(reply->statusCode);
            setReach(DeviceReach::unreachable,
                     QStringLiteral("The matrix at %1 answered with status %2.").arg(recordAddress(item)).arg(reply->statusCode));
            co_return;
        }
        if (const auto wait = transport().pause(pace); wait.count() > 0)
            co_await QCoro::sleepFor(wait);
        if (!self)
            co_return;
    }
    // Asked after the last wait and before the first change, so a pass that no longer counts
    // leaves the maps as they are.
    if (!keepPass(pass))
        co_return;
    const Json before = settings;
    // Ports and modes are rebuilt from the new settings before derive reads them for publish.
    settings = read;
    parsePorts(settings);
    modes = parsePresets(settings);
    markAnswered();
    setReach(DeviceReach::reachable);
    publish(pass, derive());
    if (settings != before)
        Q_EMIT changed(DeviceChange::status);
}

// Routes, layouts, presets and names all go to this one path; the body alone tells them apart.
QCoro::Task<Outcome> Device::post(QString body)
{
    log(body);
    sxmatrix::SxPost form;
    form.path = QStringLiteral("video.set");
    form.body = std::move(body);
    form.refusedText = sxmatrix::refusedWithStatus();
    co_return co_await postHeld(std::move(form));
}

// Takes the input counted from 1 and keeps it from 0: setRoute(2, 3) stores "o2" = "2". The ports
// do not change until parsePorts runs on the settings, so callers must follow up with that.
void Device::setRoute(int output, int input)
{
    settings["video.get"][numbered("o", output)] = std::to_string(input - 1);
}

// Several outputs go as joined commands in one body: outputs 1 and 2 on input 3 give "#video_d
// out1 matrix=3#video_d out2 matrix=3". Outputs outside 1 to 4 are passed over; when none is left,
// nothing is sent and the call succeeds.
QCoro::Task<Outcome> Device::routeOutputs(PortList outputs, std::optional<MatrixPort> input)
{
    if (!input || input->port < 1 || input->port > kPorts)
        co_return Outcome::failure(QStringLiteral("The KV-641 always shows an input on every output. Choose an input."));
    QString body;
    for (const MatrixPort &o : outputs) {
        if (o.port < 1 || o.port > kPorts)
            continue;
        setRoute(o.port, input->port);
        body += SxCommandLine(QStringLiteral("#video_d out") + QString::number(o.port)).set(QStringLiteral("matrix"), input->port).text();
    }
    if (body.isEmpty())
        co_return Outcome::success();
    parsePorts(settings);
    changedLocally(DeviceChange::routes);
    co_return co_await post(body);
}

// Without an input, the outputs of the layout's pattern get the pattern's own inputs; with one,
// they all get that input. Both arguments are checked before any route changes.
QCoro::Task<Outcome> Device::applyLayout(int number, std::optional<int> input)
{
    const std::optional<sxmatrix::LayoutEntry> entry = sxmatrix::layoutEntry(number);
    if (!entry)
        co_return Outcome::failure(QStringLiteral("Choose one of the layouts 0 to 29."));
    if (input && (*input < 1 || *input > kPorts))
        co_return Outcome::failure(QStringLiteral("Choose one of the inputs 1 to 4."));
    const auto shown = sxmatrix::patternInputs(entry->pattern);
    // shown holds an input counted from 0 for each output the pattern uses and nothing for the
    // others, which keep their route. A pattern input of 2 goes to setRoute as 3.
    for (int n = 1; n <= kPorts; ++n)
        if (shown[n - 1])
            setRoute(n, input ? *input : *shown[n - 1] + 1);
    // Must come before the body is built: derive reads the ports, and the commands would otherwise
    // carry the old feeds.
    parsePorts(settings);
    QString body = QStringLiteral("#mode:") + QString::number(number);
    // With an input given, the routes follow the mode for each output of the derived state, also
    // those the pattern does not use: "#mode:7#video_d out1 matrix=2" and so on. Without one, the
    // mode goes alone.
    if (input)
        for (const MatrixPort &o : derive().outputs)
            body += SxCommandLine(QStringLiteral("#video_d out") + QString::number(o.port)).set(QStringLiteral("matrix"), o.feed).text();
    changedLocally(DeviceChange::routes);
    co_return co_await post(body);
}

QCoro::Task<Outcome> Device::presetCommand(int number, bool save)
{
    // exe=1 saves the preset, exe=0 recalls it.
    co_return co_await post(SxCommandLine(QStringLiteral("#preset:%1").arg(number)).set(QStringLiteral("exe"), save ? 1 : 0).text());
}

QCoro::Task<Outcome> Device::recallUserPreset(int index)
{
    // The index counts from 0, presets from 1.
    return recallPreset(index + 1);
}

// Pairs the name kept in the settings with the shown one; the two can differ while a rename is
// being posted.
QList<PresetAliases::Alias> Device::presetAliases() const
{
    QList<Alias> list;
    for (const MatrixPreset &preset : presetList().presets)
        list.append({preset.number, videoValue(numbered("s", preset.number)), preset.name, true});
    return list;
}

// Renames are measured against known, the names in the settings from the last read or accepted
// post. The modes show new names at once, while the settings take them only after the post
// succeeds. Once a post was tried, the record is stored whether it succeeded or not.
QCoro::Task<Outcome> Device::setPresetAliases(PresetNames given)
{
    QPointer<Device> self(this);
    QStringList known;
    for (int n = 1; n <= kPresets; ++n)
        known << videoValue(numbered("s", n));
    QStringList aliases = withPresetNames(known, given);
    QList<sxmatrix::NameLine> lines;
    // i counts list positions from 0, while the command numbers presets from 1.
    const auto lineOf = [](int i, const QString &name) {
        return sxmatrix::NameLine{QString(), SxCommandLine(QStringLiteral("#preset:%1").arg(i + 1)).name(QStringLiteral("name"), name).text(), QString()};
    };
    // Comes before any map is touched, so a refused name leaves everything as it was.
    if (const auto problem = nameLines(known, aliases, QStringLiteral("Preset %1 needs a name."), lineOf, lines))
        co_return Outcome::failure(*problem);
    // Only the names that change: another writer's name of another preset stays.
    QList<int> renamed;
    for (int n = 1; n <= kPresets; ++n)
        if (aliases[n - 1] != known[n - 1])
            renamed << n;
    // With no name changed there is nothing to post or store.
    if (renamed.isEmpty())
        co_return Outcome::success();
    for (const int n : std::as_const(renamed))
        modes[std::to_string(n)]["name"] = aliases[n - 1].toStdString();
    changedLocally(DeviceChange::presets);
    const Outcome sent = co_await post(joinedLines(lines));
    if (!self)
        co_return sent;
    // After a failure, a name is put back only if it is still the one set above; a poll or another
    // rename may have replaced it during the post.
    if (sent) {
        for (const int n : std::as_const(renamed))
            settings["video.get"][numbered("s", n)] = aliases[n - 1].toStdString();
    } else {
        // The matrix did not take the names: the presets show the names it
        // holds again, and the next save sends them again.
        for (const int n : std::as_const(renamed))
            if (modes[std::to_string(n)]["name"] == Json(aliases[n - 1].toStdString()))
                modes[std::to_string(n)]["name"] = known[n - 1].toStdString();
        changedLocally(DeviceChange::presets);
    }
    co_await storeDeviceRecord(*this);
    co_return sent;
}

// Checks both lists, shows the names, posts them, and takes them into the settings only when the
// post succeeded. After a failure the settings still hold the old names, which the next call
// compares against. The record is stored in both cases.
QCoro::Task<Outcome> Device::setPortNames(QStringList inputs, QStringList outputs)
{
    QPointer<Device> self(this);
    if (inputs.size() != kPorts || outputs.size() != kPorts)
        co_return Outcome::failure(QStringLiteral("The KV-641 needs four input and four output names."));
    QList<sxmatrix::NameLine> lines;
    // One round for inputs and one for outputs. The commands number outputs from kOutputNameOffset
    // + 1, while the settings keep the two apart by the stems "i" and "on".
    for (const auto &[names, head, stem, offset] : {std::tuple{&inputs, "#port in", "i", 0},
                                                    std::tuple{&outputs, "#port out", "on", kOutputNameOffset}}) {
        QStringList known;
        for (int n = 1; n <= kPorts; ++n)
            known << videoValue(numbered(stem, n));
        // head and offset are copied under their own names, because structured bindings cannot be
        // captured directly before C++20.
        const auto lineOf = [head = QLatin1String(head), offset = offset](int i, const QString &name) {
            return sxmatrix::NameLine{QString(), SxCommandLine(head + QString::number(i + 1 + offset)).name(QStringLiteral("name"), name).text(), QString()};
        };
        if (const auto problem = nameLines(known, *names, QStringLiteral("Every port needs a name."), lineOf, lines))
            co_return Outcome::failure(*problem);
    }
    // Reached only when both rounds found no problem, so a bad output name does not leave the
    // inputs renamed.
    for (int n = 1; n <= kPorts; ++n) {
        ports["inputs"][std::to_string(n)]["name"] = inputs[n - 1].toStdString();
        ports["outputs"][std::to_string(n)]["name"] = outputs[n - 1].toStdString();
    }
    changedLocally(DeviceChange::names);
    const Outcome sent = co_await post(joinedLines(lines));
    if (!self)
        co_return sent;
    if (sent)
        for (int n = 1; n <= kPorts; ++n) {
            settings["video.get"][numbered("i", n)] = inputs[n - 1].toStdString();
            settings["video.get"][numbered("on", n)] = outputs[n - 1].toStdString();
        }
    co_await storeDeviceRecord(*this);
    co_return sent;
}

} // namespace kelzo::kv641
