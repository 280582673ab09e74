#include "core/devices/kv722/device.h"

#include "core/devices/framework/common_logins.h"
#include "core/common/json_read.h"
#include "core/common/value_helpers.h"
#include "core/data/device_data.h"
#include "core/devices/framework/demo_refusal.h"
#include "core/devices/framework/device_record.h"
#include "core/devices/framework/login_problem.h"
#include "core/devices/framework/routed_matrix_state.h"
#include "core/devices/framework/stored_json.h"
#include "core/services/http/http_service.h"
#include "core/services/http/http_types.h"
#include "core/devices/kinds/status_matrix/matrix_login.h"

#include <QCoro/QCoroTimer>
#include <QDateTime>
#include <QDebug>
#include <QPointer>

namespace kelzo::kv722 {

using sxmatrix::SxCommandLine;

namespace {

const QString kVideoSet = QStringLiteral("video.set");
const QString kPresetSet = QStringLiteral("preset.set");
const QString kInputSet = QStringLiteral("input.set");
const QString kOutputSet = QStringLiteral("output.set");

const sxmatrix::SxDialect &unitDialect()
{
    return sxmatrix::dialect(sxmatrix::SxFamily::Kv722);
}

struct AvCommand {
    const char *key;    // the settings group
    int stride;         // element of port i: i * stride
    const char *head;   // "#video_d in"
    const char *name;   // "onoff"
    const char *path;
};

// In the order of AvSwitch and of AvChoice. The delay's path is the unit's own, with an underscore.
constexpr AvCommand kSwitchCommands[] = {{"onoff_in", 1, "#video_d in", "onoff", "input.set"},
                                         {"onoff_out", 1, "#video_d out", "onoff", "output.set"},
                                         {"audio_hdmi_onoff", 1, "#audio_d out", "hdmi_onoff", "output.set"},
                                         {"audio_dec_onoff", 1, "#audio_d out", "dec_onoff", "output.set"}};
constexpr AvCommand kChoiceCommands[] = {{"audio_delay_val", 2, "#audio_d in", "delay_value", "audio_set"},
                                         {"format", 1, "#video_d out", "resolution", "output.set"},
                                         {"audio_hdmi_src", 1, "#audio_d out", "hdmi_source", "output.set"},
                                         {"audio_dec_src", 1, "#audio_d out", "dec_source", "output.set"}};

bool choiceAllowed(AvChoice which, int value)
{
    switch (which) {
    case AvChoice::AudioDelay:
        return value >= 0 && value <= 51;
    case AvChoice::Format:
        return value >= 0 && value <= 3;
    case AvChoice::HdmiSource:
        return value >= 0 && value <= 9;
    case AvChoice::DecSource:
        return (value >= 0 && value <= 3) || value == 8;
    }
    return false;
}

// The member of `parent` as a map, made one where a stored state holds
// anything else, so that a record of the wrong shape opens with the defaults.
Json &mapIn(Json &parent, const std::string &key)
{
    if (!parent.is_object())
        parent = Json::object();
    Json &child = parent[key];
    if (!child.is_object())
        child = Json::object();
    return child;
}

// The name lists of a settings map; what is not a list is left out.
Json nameLists(const Json &settings)
{
    Json lists = Json::object();
    const Json &given = json::at(settings, {"name"});
    if (given.is_object())
        for (auto it = given.begin(); it != given.end(); ++it)
            if (it.value().is_array())
                lists[it.key()] = it.value();
    return lists;
}

Json decodedText(const DeviceItem &record, const RequiredField<QString> &field)
{
    return storedJson(field, [&record](const QString &why) {
               qInfo().noquote() << QStringLiteral("KV-722: the stored state of ") + (record.tag.isSet() ? record.tag.get() : QString())
                                        + QStringLiteral(" is unreadable: ") + why;
           }).value_or(Json());
}

// The name lines of one side for the names that differ from the unit's; why not, when one cannot travel.
std::optional<QString> nameLines(const QStringList &current, const QStringList &wanted, const QString &path,
                                 const QString &stem, QList<std::tuple<QString, QString, QString>> &lines)
{
    for (int i = 0; i < wanted.size(); ++i) {
        if (wanted[i].isEmpty())
            return QStringLiteral("Every port needs a name.");
        const SxCommandLine line = SxCommandLine(QStringLiteral("#name ") + stem + QString::number(i)).name(QStringLiteral("str"), wanted[i]);
        if (!line.ok())
            return line.problem();
        if (wanted[i] != current.value(i))
            lines.append({path, line.text(), stem + QLatin1Char(' ') + QString::number(i + 1)});
    }
    return std::nullopt;
}

} // namespace

Device::Device(const FamilyServices &context) : MatrixDevice(context)
{
    pauseTimer = false;
    settings = defaultSettings();
    ports = defaultPorts();
    modes = defaultModes();
    show(derive());
}

void Device::init()
{
    m_initialised = true;
    const Json storedPorts = decodedText(item, item.portnamelist);
    if (storedPorts.is_object() && storedPorts.contains("inputs") && storedPorts.contains("outputs"))
        ports = storedPorts;
    const Json storedModes = decodedText(item, item.modenamelist);
    if (storedModes.is_object())
        modes = storedModes;
    const Json storedSettings = decodedText(item, item.savemodelist);
    if (storedSettings.is_object() && !storedSettings.contains("inputs") && !storedSettings.contains("outputs")
        && storedSettings.contains("source_mx"))
        settings = storedSettings;
    parsePorts(settings);
    parsePresets(settings);
    show(derive());
}

int Device::settingAt(const char *key, int index, int fallback) const
{
    const Json list = settings.value(key, Json::array());
    return list.is_array() && index >= 0 && index < int(list.size()) && list[index].is_number_integer() ? list[index].get<int>()
                                                                                                      : fallback;
}

void Device::setSettingAt(const char *key, int index, int value)
{
    Json &list = settings[key];
    if (!list.is_array())
        list = Json::array();
    while (int(list.size()) <= index)
        list.push_back(0);
    list[index] = value;
}

QStringList Device::names(const char *key) const
{
    const Json given = settings.value("name", Json::object()).value(key, Json::array());
    QStringList list;
    for (const Json &text : given)
        list << (text.is_string() ? QString::fromStdString(text.get<std::string>()) : QString());
    return list;
}

Json Device::parsePorts(const Json &from)
{
    const Json given = nameLists(from);
    const Json &source = json::arrayAt(from, {"source_mx"});
    for (int n = 1; n <= kPorts; ++n) {
        const std::string key = std::to_string(n);
        const std::optional<int> stored = n - 1 < int(source.size()) && source[n - 1].is_number_integer()
                                              ? json::int32Of(source[n - 1])
                                              : std::nullopt;
        const qint64 routed = stored.value_or(n - 1);
        mapIn(mapIn(ports, "outputs"), key)["in"] = std::to_string(routed + 1);
        for (const auto &[side, stem] : {std::pair{"outputs", "Output"}, std::pair{"inputs", "Input"}}) {
            const Json &list = json::arrayAt(given, {side});
            mapIn(mapIn(ports, side), key)["name"] = n - 1 < int(list.size()) && list[n - 1].is_string()
                                                         ? list[n - 1].get<std::string>()
                                                         : stem + key;
        }
    }
    return ports;
}

Json Device::parsePresets(const Json &from)
{
    Json given = nameLists(from);
    if (!given.contains("presets"))
        given["presets"] = Json(QStringList{QStringLiteral("Preset1"), QStringLiteral("Preset2"), QStringLiteral("Preset3"),
                                            QStringLiteral("Preset4"), QStringLiteral("Preset5"), QStringLiteral("Preset6"),
                                            QStringLiteral("Preset7"), QStringLiteral("Preset8")});
    const QStringList fallback = factoryPresetNames();
    if (!given.contains("factoryPresets"))
        given["factoryPresets"] = Json(fallback);
    if (&from == &settings)
        settings["name"] = given;
    for (int n = 1; n <= kPresets; ++n) {
        const Json &list = given["presets"];
        Json &preset = mapIn(modes, std::to_string(n));
        if (n - 1 < int(list.size()) && list[n - 1].is_string())
            preset["name"] = list[n - 1];
        if (!preset.contains("data"))
            preset["data"] = Json::object();
    }
    Json &factory = mapIn(modes, "factoryPresets");
    for (const char *category : {"Matrix", "Video Wall", "MultiView"})
        mapIn(factory, category);
    for (int i = 0; i < kFactoryPresets; ++i) {
        const Json &list = given["factoryPresets"];
        const std::string title = i < int(list.size()) && list[i].is_string() ? list[i].get<std::string>()
                                                                               : fallback[i].toStdString();
        const std::string number = std::to_string(i);
        for (auto &[category, entries] : factory.items()) {
            if (!entries.is_object())
                continue;
            Json &entry = mapIn(entries, number);
            if (!entry.contains("title"))
                entry["title"] = title;
            if (!entry.contains("preset"))
                entry["preset"] = number;
            if (category == factoryCategoryOf(i).toStdString()) {
                entry["title"] = title;
                entry["preset"] = number;
            }
        }
    }
    return modes;
}

MatrixState Device::derive() const
{
    const auto portName = [this](const char *side, int n) {
        return QString::fromStdString(ports.value(side, Json::object()).value(std::to_string(n), Json::object()).value("name", std::string()));
    };
    QStringList inputs;
    QStringList outputs;
    QList<int> feeds;
    for (int n = 1; n <= kPorts; ++n) {
        inputs << portName("inputs", n);
        outputs << portName("outputs", n);
        feeds << settingAt("source_mx", n - 1, -1) + 1;
    }
    QStringList presets;
    for (int p = 1; p <= kPresets; ++p)
        presets << QString::fromStdString(modes.value(std::to_string(p), Json::object()).value("name", "Preset" + std::to_string(p)));
    return routedMatrixState(inputs, outputs, feeds, presets);
}

AvSettings Device::avSettings() const
{
    AvSettings av;
    for (int i = 0; i < kPorts; ++i) {
        av.inputVideo[i] = settingAt("onoff_in", i) == 1;
        av.audioDelay[i] = settingAt("audio_delay_val", 2 * i);
        av.outputVideo[i] = settingAt("onoff_out", i) == 1;
        av.format[i] = settingAt("format", i);
        av.hdmiAudio[i] = settingAt("audio_hdmi_onoff", i) == 1;
        av.hdmiSource[i] = settingAt("audio_hdmi_src", i);
        av.decAudio[i] = settingAt("audio_dec_onoff", i) == 1;
        av.decSource[i] = settingAt("audio_dec_src", i);
    }
    return av;
}

void Device::changedLocally(DeviceChanges what)
{
    parsePorts(settings);
    publishLocal(derive());
    Q_EMIT changed(what);
}

QCoro::Task<ConnResult> Device::login(DeviceItem record)
{
    QPointer<Device> self(this);
    item = record;
    if (!m_initialised)
        init();
    const sxmatrix::SxMatrixLogin login = co_await sxmatrix::loginSxDevice(*this, unitDialect(), record);
    if (!self)
        co_return ConnResult::failed;
    if (login.result == ConnResult::success) {
        m_cookie = login.cookie;
        forgetAnswer();
        setReach(DeviceReach::reachable);
    }
    co_return login.result;
}

QCoro::Task<> Device::getAllSettings()
{
    QPointer<Device> self(this);
    if (!m_initialised)
        init();
    const PollPass pass = beginPollPass();
    if (const QString why = addressProblem(*this); !why.isEmpty()) {
        setReach(DeviceReach::unreachable, why);
        co_return;
    }
    HttpOptions options;
    options.totalTimeout_ms = 5000;
    options.responseType = HttpResponseType::Bytes;
    HttpResponse reply;
    try {
        reply = co_await transport().get(sxmatrix::statusUrl(unitDialect(), recordAddress(item), QDateTime::currentMSecsSinceEpoch()),
                                         options);
    } catch (const std::exception &error) {
        if (!self)
            co_return;
        qInfo().noquote() << QStringLiteral("getAllSettings: ") + QString::fromUtf8(error.what());
        setReach(DeviceReach::unreachable, loginProblemMessage(loginProblemOf(error), recordAddress(item)));
        co_return;
    }
    if (!self)
        co_return;
    if (reply.statusCode != 200) {
        qInfo().noquote() << QStringLiteral("getAllSettings: status %1; the last settings are kept").arg(reply.statusCode);
        co_return;
    }
    const sxmatrix::SxParseResult parsed = sxmatrix::parseStatus(unitDialect(), reply.body);
    if (!parsed.record) {
        // The last settings stay: a reply that cannot be read is no state of the unit.
        qInfo().noquote() << QStringLiteral("parseData: ") + parsed.error;
        setReach(DeviceReach::unreachable,
                 QStringLiteral("The matrix at %1 sent a status that cannot be read; the last known settings are shown. "
                                "Check that the address belongs to a KV-722.")
                     .arg(recordAddress(item)));
        co_return;
    }
    if (!passIsCurrent(pass)) {
        qInfo().noquote() << QStringLiteral("KV-722: a change was made while the matrix was read; this older answer is dropped");
        co_return;
    }
    const Json before = settings;
    settings = settingsOf(*parsed.record);
    parsePorts(settings);
    parsePresets(settings);
    markAnswered();
    setReach(DeviceReach::reachable);
    publish(pass, derive());
    if (settings != before)
        Q_EMIT changed(DeviceChange::Status);
}

QCoro::Task<Outcome> Device::post(QString path, QString line, Session session)
{
    QPointer<Device> self(this);
    if (const QString why = addressProblem(*this); !why.isEmpty())
        co_return Outcome::failure(why);
    const QString url = recordUrl(item, QLatin1Char('/') + path);
    HttpHeaders headers;
    if (session == Session::Cookie && !m_cookie.isEmpty())
        headers.push_back({"Cookie", m_cookie.toUtf8()});
    HttpOptions options = HttpService::createOptions(QStringLiteral("application/x-www-form-urlencoded"), headers);
    options.totalTimeout_ms = 5000;
    const int attempts = session == Session::Cookie ? 2 : 1;
    qInfo().noquote() << QStringLiteral("KV-722: ") + line + QStringLiteral(" to ") + path;
    QString problem = QStringLiteral("Communication error");
    for (int attempt = 0; attempt < attempts; ++attempt) {
        int status = 0;
        try {
            const HttpResponse reply = co_await transport().post(url, line.toUtf8(), options);
            status = reply.statusCode;
        } catch (const HttpError &error) {
            if (const std::optional<QString> why = refusalOf(error))
                co_return Outcome::refusal(*why);
            if (error.kind() == HttpErrorKind::badResponse && error.response())
                status = error.response()->statusCode;
            else
                problem = QStringLiteral("Communication error: ") + loginProblemMessage(loginProblemOf(error), recordAddress(item));
        } catch (const std::exception &error) {
            problem = QStringLiteral("Communication error: ") + loginProblemMessage(loginProblemOf(error), recordAddress(item));
        }
        if (!self)
            co_return Outcome::failure(problem);
        if (status == 200 || (session == Session::Cookie && status / 100 == 2))
            co_return Outcome::success();
        if (status != 0) {
            problem = QStringLiteral("Communication error: the matrix refused the command (status %1).").arg(status);
            continue;
        }
        if (const auto wait = transport().pause(std::chrono::milliseconds(1000 / attempts)); wait.count() > 0)
            co_await QCoro::sleepFor(wait);
        if (!self)
            co_return Outcome::failure(problem);
    }
    co_return Outcome::failure(problem);
}

QCoro::Task<Outcome> Device::routeOutputs(PortList outputs, std::optional<MatrixPort> input)
{
    QPointer<Device> self(this);
    if (!input || input->port < 1 || input->port > kPorts)
        co_return Outcome::failure(QStringLiteral("The KV-722 always shows an input on every output. Choose an input."));
    if (outputs.isEmpty())
        co_return Outcome::success();
    if (!co_await readBeforeSending())
        co_return Outcome::failure(reachProblem());
    if (!self)
        co_return Outcome::failure(QStringLiteral("The page was closed."));
    const int source = input->port - 1;
    for (const MatrixPort &o : outputs)
        if (o.port >= 1 && o.port <= kPorts)
            setSettingAt("source_mx", o.port - 1, source);
    changedLocally(DeviceChange::Routes);
    if (outputs.size() == kPorts)
        co_return co_await post(kVideoSet, SxCommandLine(QStringLiteral("#video_d out255")).set(QStringLiteral("source"), source).text(),
                                Session::Cookie);
    for (const MatrixPort &o : outputs) {
        const QString line =
            SxCommandLine(QStringLiteral("#video_d out") + QString::number(o.port - 1)).set(QStringLiteral("source"), source).text();
        const Outcome sent = co_await post(kVideoSet, line, Session::Cookie);
        if (!self || !sent)
            co_return sent;
    }
    co_return Outcome::success();
}

QCoro::Task<Outcome> Device::routeAllOutputs(MatrixPort input)
{
    return routeOutputs(outputPorts(), input);
}

QCoro::Task<Outcome> Device::recallPreset(int number)
{
    if (number < 1 || number > kPresets)
        co_return Outcome::failure(QStringLiteral("Choose one of the presets 1 to 8."));
    co_return co_await post(kPresetSet, QStringLiteral("#preset scene%1 exe=2").arg(number - 1), Session::None);
}

QCoro::Task<Outcome> Device::savePreset(int number)
{
    if (number < 1 || number > kPresets)
        co_return Outcome::failure(QStringLiteral("Choose one of the presets 1 to 8."));
    co_return co_await post(kPresetSet, QStringLiteral("#preset scene%1 exe=1").arg(number - 1), Session::None);
}

QCoro::Task<Outcome> Device::recallUserPreset(int index)
{
    if (index < 0 || index >= kPresets)
        co_return Outcome::failure(QStringLiteral("Choose one of the presets 1 to 8."));
    co_return co_await post(kVideoSet, QStringLiteral("#preset scene%1 exe=2").arg(index), Session::Cookie);
}

QCoro::Task<Outcome> Device::applyLayout(int number)
{
    if (!sxmatrix::layoutEntry(number))
        co_return Outcome::failure(QStringLiteral("Choose one of the layouts 0 to 29."));
    co_return co_await post(kVideoSet, QStringLiteral("#preset mode%1 exe=2").arg(number), Session::Cookie);
}

QCoro::Task<Outcome> Device::setSwitch(AvSwitch which, int port, bool on)
{
    if (port < 0 || port >= kPorts)
        co_return Outcome::failure(QStringLiteral("The KV-722 has ports 1 to 4 only."));
    const AvCommand &c = kSwitchCommands[int(which)];
    setSettingAt(c.key, port * c.stride, on ? 1 : 0);
    changedLocally(DeviceChange::Status);
    const QString line = SxCommandLine(QLatin1String(c.head) + QString::number(port)).set(QLatin1String(c.name), on ? 1 : 0).text();
    co_return co_await post(QLatin1String(c.path), line, Session::None);
}

QCoro::Task<Outcome> Device::setChoice(AvChoice which, int port, int value)
{
    if (port < 0 || port >= kPorts || !choiceAllowed(which, value))
        co_return Outcome::failure(QStringLiteral("The KV-722 does not offer that value."));
    const AvCommand &c = kChoiceCommands[int(which)];
    setSettingAt(c.key, port * c.stride, value);
    changedLocally(DeviceChange::Status);
    const QString line = SxCommandLine(QLatin1String(c.head) + QString::number(port)).set(QLatin1String(c.name), value).text();
    co_return co_await post(QLatin1String(c.path), line, Session::None);
}

QList<PresetAliases::Alias> Device::presetAliases() const
{
    QList<Alias> list;
    const QStringList own = names("presets");
    for (const MatrixPreset &preset : presetList().presets)
        list.append({preset.number, own.value(preset.number - 1), preset.name, true});
    return list;
}

std::optional<QString> Device::portNameProblem(const QString &name) const
{
    return sxmatrix::commandNameProblem(name);
}

QCoro::Task<Outcome> Device::sendNames(QList<std::tuple<QString, QString, QString>> lines, std::chrono::milliseconds pause)
{
    QPointer<Device> self(this);
    auto hold = std::make_shared<PollHold>(holdPolling());
    QStringList refused;
    for (const auto &[path, line, what] : lines) {
        const Outcome sent = co_await post(path, line, Session::None);
        if (!self)
            co_return sent;
        if (sent.refused)
            co_return sent;
        if (!sent)
            refused << what;
        if (const auto wait = transport().pause(pause); wait.count() > 0)
            co_await QCoro::sleepFor(wait);
        if (!self)
            co_return Outcome::failure(QStringLiteral("The page was closed."));
    }
    co_await storeDeviceRecord(*this);
    if (!refused.isEmpty())
        co_return Outcome::failure(QStringLiteral("Communication error: the matrix did not take the name of %1. Try again.")
                                       .arg(refused.join(QStringLiteral(", "))));
    co_return Outcome::success();
}

QCoro::Task<Outcome> Device::setPortNames(QStringList inputs, QStringList outputs)
{
    if (inputs.size() != kPorts || outputs.size() != kPorts)
        co_return Outcome::failure(QStringLiteral("The KV-722 needs four input and four output names."));
    QList<std::tuple<QString, QString, QString>> lines;
    std::optional<QString> problem = nameLines(names("inputs"), inputs, kInputSet, QStringLiteral("input"), lines);
    if (!problem)
        problem = nameLines(names("outputs"), outputs, kOutputSet, QStringLiteral("output"), lines);
    if (problem)
        co_return Outcome::failure(*problem);
    for (int i = 0; i < kPorts; ++i) {
        settings["name"]["inputs"][i] = inputs[i];
        settings["name"]["outputs"][i] = outputs[i];
    }
    changedLocally(DeviceChange::Names);
    co_return co_await sendNames(lines, transport().pause(kPortNamePause));
}

QCoro::Task<Outcome> Device::setPresetAliases(QStringList aliases)
{
    if (aliases.size() != kPresets)
        co_return Outcome::failure(QStringLiteral("The KV-722 needs eight preset names."));
    QList<std::tuple<QString, QString, QString>> lines;
    const QStringList current = names("presets");
    for (int i = 0; i < kPresets; ++i) {
        const QString name = aliases[i].trimmed();
        if (name.isEmpty())
            co_return Outcome::failure(QStringLiteral("Preset %1 needs a name.").arg(i + 1));
        const SxCommandLine line = SxCommandLine(QStringLiteral("#name scene") + QString::number(i)).name(QStringLiteral("str"), name);
        if (!line.ok())
            co_return Outcome::failure(*line.problem());
        if (name != current.value(i))
            lines.append({kInputSet, line.text(), QStringLiteral("preset %1").arg(i + 1)});
        modes[std::to_string(i + 1)]["name"] = name;
        settings["name"]["presets"][i] = name;
    }
    changedLocally(DeviceChange::Presets);
    co_return co_await sendNames(lines, transport().pause(kPresetNamePause));
}

} // namespace kelzo::kv722
