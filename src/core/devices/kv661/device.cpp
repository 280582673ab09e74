#include "core/devices/kv661/device.h"

#include "core/common/error_text.h"
#include "core/common/json_read.h"
#include "core/common/value_helpers.h"
#include "core/data/device_data.h"
#include "core/devices/framework/device_endpoint.h"
#include "core/devices/framework/device_record.h"
#include "core/devices/framework/login_problem.h"
#include "core/devices/kv661/command_library.h"
#include "core/devices/kv661/family.h"
#include "core/services/http/http_client.h"
#include "core/services/http/http_service.h"
#include "core/services/http/http_types.h"

#include <QDebug>
#include <QPointer>
#include <algorithm>
#include <tuple>

namespace kelzo::kv661 {

namespace {

void kv661Log(const QString &line)
{
    qInfo().noquote() << QStringLiteral("KV661: ") + line;
}

// A port key or position as the caption page writes it, without leading zeros ("0" when nothing is left).
QString kv661Unpadded(const QString &text)
{
    qsizetype at = 0;
    while (at < text.size() && text.at(at) == QLatin1Char('0'))
        ++at;
    const QString rest = text.mid(at);
    return rest.isEmpty() ? QStringLiteral("0") : rest;
}

Json kv661Decoded(const std::optional<QString> &text)
{
    if (!text || text->isEmpty() || *text == QLatin1String("null"))
        return Json();
    try {
        return jsonDecode(*text);
    } catch (const std::exception &error) {
        kv661Log(QStringLiteral("the stored state is unreadable: ") + errorText(error));
        return Json();
    }
}

std::optional<QString> kv661Field(const RequiredField<QString> &field)
{
    return field.isSet() ? std::optional<QString>(field.get()) : std::nullopt;
}

// The caption map of `settings` with its three lists, and a routing list.
void kv661EnsureShapes(Json &settings)
{
    Json &caption = settings[kCaptionKey];
    if (!caption.is_object())
        caption = Json::object();
    for (const char *list : {"scenes", "inputs", "outputs"})
        if (!caption[list].is_array())
            caption[list] = Json::array();
    if (!settings.contains(kRoutingKey) || settings[kRoutingKey].is_null())
        settings[kRoutingKey] = Json::array();
}

struct Kv661Read
{
    std::optional<HttpResponse> reply;
    QString error;
};

// One read of the poll; a failure is given back, not thrown, so both reads
// can be in flight together and awaited one after the other.
QCoro::Task<Kv661Read> kv661Read(DeviceTransport &transport, QString url, HttpOptions options)
{
    Kv661Read read;
    try {
        HttpResponse reply = co_await transport.get(url, options);
        if (reply.statusCode != 200)
            read.error = QStringLiteral("%1 answered with status %2").arg(url).arg(reply.statusCode);
        else if (reply.url.isValid() && reply.url != QUrl(url))
            // An expired session sends the login page instead: not the page asked for.
            read.error = QStringLiteral("%1 was redirected to %2").arg(url, reply.url.path());
        else
            read.reply = std::move(reply);
    } catch (const std::exception &error) {
        read.error = errorText(error);
    }
    co_return read;
}

} // namespace

QList<int> kv661Numbers(const Json &map, int count)
{
    QList<int> numbers;
    if (!map.is_object())
        return numbers;
    for (const auto &[key, value] : map.items()) {
        bool number = false;
        const int n = QString::fromStdString(key).toInt(&number);
        if (number && n >= 1 && (count <= 0 || n <= count) && value.is_object())
            numbers << n;
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

QString kv661Cookie(const HttpHeaders &headers)
{
    QStringList pairs;
    for (const auto &[name, value] : headers) {
        if (name.compare("Set-Cookie", Qt::CaseInsensitive) != 0)
            continue;
        for (const QByteArray &line : value.split('\n')) {
            const QByteArray pair = line.split(';').first().trimmed();
            if (!pair.isEmpty())
                pairs << QString::fromUtf8(pair);
        }
    }
    return pairs.join(QStringLiteral("; "));
}

std::optional<ModelCounts> modelCounts(const QString &kvId)
{
    if (kvId == QLatin1String(k661))
        return ModelCounts{18, 18, kPresets, 36};
    if (kvId == QLatin1String(k657))
        return ModelCounts{36, 36, kPresets, 72};
    if (kvId == QLatin1String(k664))
        return ModelCounts{80, 80, kPresets, 160};
    return std::nullopt;
}

Device::Device(const FamilyServices &context) : MatrixDevice(context)
{
    pauseTimer = false;
    m_library = kv661::commandLibrary();
    m_handler = std::make_unique<CommandHandler>(services().http, m_library);
    settings = Json{{kLoginKey,
                     {{"mx_port", 18}, {"mx_host", "192.168.0.80"}, {"mx_key", "5f3c9a1e7b2d4c6f8a0e1b3d5c7f9a2e"}, {"mx_login", 1}}},
                    {kScenesKey, Json::array()},
                    {kRoutingKey, Json::array()},
                    {kCaptionKey, {{"scenes", Json::array()}, {"inputs", Json::array()}, {"outputs", Json::array()}}},
                    {kPageKey, {{"lastViewed", 0}, {"maxInputsPerPage", 15}}}};
    ports = Json{{"outputs", Json::object()}, {"inputs", Json::object()}};
    for (int n = 1; n <= 4; ++n) {
        const std::string k = std::to_string(n);
        ports["outputs"][k] = {{"position", k}, {"name", "Output" + k}, {"in", k}, {"show", true}};
        ports["inputs"][k] = {{"position", k}, {"name", "Input" + k}, {"out", Json::array({k})}, {"show", true}};
    }
    modes = Json::object();
    show(derive());
}

Device::~Device() = default;

Json Device::unroutedList(int count)
{
    return Json(std::vector<int>(size_t(std::max(count, 0)), kUnrouted));
}

void Device::setCounts(const ModelCounts &counts)
{
    m_counts = counts;
    show(derive());
}

std::optional<QStringList> Device::deniedInput() const
{
    QStringList denied = symbols();
    denied.removeAll(QStringLiteral("_"));
    return denied;
}

std::optional<int> Device::lastViewed() const
{
    const Json &viewed = json::at(settings, {"settings", "lastViewed"});
    if (!viewed.is_number_integer())
        return std::nullopt;
    return viewed.get<int>();
}

void Device::setLastViewed(int view)
{
    if (!settings.contains("settings") || !settings["settings"].is_object())
        settings["settings"] = Json::object();
    settings["settings"]["lastViewed"] = view;
}

QString Device::unreachable(const QString &what)
{
    // What the demo refuses (names, presets) it refuses for good: no check of the matrix helps.
    if (item.isDemo())
        return QStringLiteral("Demo mode is read only");
    if (const QString why = addressProblem(*this); !why.isEmpty())
        return why;
    return QStringLiteral("%1: the matrix at %2 refused the request or did not answer. Check that it is on and "
                          "reachable, then try again.")
        .arg(what, recordAddress(item));
}

// ---- Tables and the record

void Device::init(const DeviceItem &record)
{
    m_initialised = true;
    defaultTables(record);
    restoreFromRecord(record);
    show(derive());
}

void Device::defaultTables(const DeviceItem &record)
{
    const Json &login = json::at(settings, {kLoginKey});
    int portCount = int(json::memberInt(login, "mx_port", 18));
    int sceneCount = int(json::memberInt(login, "mx_scene", kPresets));
    if (const auto counts = modelCounts(record.kvId.isSet() ? record.kvId.get() : QString())) {
        m_counts = *counts;
        portCount = counts->inputs;
        sceneCount = kPresets;
    }
    // A kind of unknown size is sized by what its login said, within reason.
    portCount = std::clamp(portCount, 0, 256);
    sceneCount = std::clamp(sceneCount, 0, kPresets);

    settings[kScenesKey] = Json::array();
    for (int s = 0; s < sceneCount; ++s)
        settings[kScenesKey].push_back(Json(std::vector<int>(size_t(portCount), 0)));
    settings[kRoutingKey] = unroutedList(portCount);
    Json caption = {{"scenes", Json::array()}, {"inputs", Json::array()}, {"outputs", Json::array()}};
    for (int n = 1; n <= portCount; ++n) {
        caption["inputs"].push_back(defaultCaptionEntry(n));
        caption["outputs"].push_back(defaultCaptionEntry(n));
    }
    for (int n = 1; n <= sceneCount; ++n)
        caption["scenes"].push_back(defaultCaptionEntry(n));
    settings[kCaptionKey] = caption;
    if (!settings[kPageKey].is_object())
        settings[kPageKey] = {{"lastViewed", 0}, {"maxInputsPerPage", 15}};
    ports = parsePorts(settings);
}

void Device::restoreFromRecord(const DeviceItem &record)
{
    const Json storedPorts = kv661Decoded(kv661Field(record.portnamelist));
    if (storedPorts.is_object() && storedPorts.contains("inputs") && storedPorts.contains("outputs")
        && storedPorts["inputs"].is_object() && storedPorts["outputs"].is_object())
        ports = storedPorts;
    const Json storedModes = kv661Decoded(kv661Field(record.modenamelist));
    if (storedModes.is_object())
        modes = storedModes;
    const Json storedSettings = kv661Decoded(kv661Field(record.savemodelist));
    if (storedSettings.is_object() && !storedSettings.contains("inputs") && !storedSettings.contains("outputs")) {
        for (const auto &[key, value] : storedSettings.items()) {
            // The stored login variables lack the key; the ones of this session stay.
            if (key == kLoginKey && settings.contains(kLoginKey))
                continue;
            settings[key] = value;
        }
    }
    kv661EnsureShapes(settings);
    for (const char *side : {"inputs", "outputs"})
        for (auto &[key, entry] : ports[side].items())
            if (entry.is_object() && !entry.contains("show"))
                entry["show"] = true;
}

void Device::readStoredFields(StoredFields changed)
{
    if (!changed)
        return;
    restoreFromRecord(item);
    announce(DeviceChange::names | DeviceChange::presets);
}

void Device::writeStateIntoRecord()
{
    DeviceObject::writeStateIntoRecord();
    Json kept = settings;
    if (kept.contains(kLoginKey))
        kept[kLoginKey] = withoutKey(kept[kLoginKey]);
    item.savemodelist = jsonEncode(kept);
}

QCoro::Task<void> Device::storeRecord(bool refreshList)
{
    co_await storeDeviceRecord(*this, refreshList);
}

// ---- Parsing

Json Device::parsePorts(const Json &map)
{
    if (map.is_null())
        return ports;
    // A map without a routing list shows every output unrouted.
    const Json routingList = map.contains(kRoutingKey) ? json::arrayAt(map, {kRoutingKey}) : unroutedList(totalPorts());
    const Json &captionInputs = json::arrayAt(map, {kCaptionKey, "inputs"});
    const Json &captionOutputs = json::arrayAt(map, {kCaptionKey, "outputs"});
    if (!ports.is_object())
        ports = Json::object();
    for (const char *side : {"inputs", "outputs"})
        if (!ports[side].is_object())
            ports[side] = Json::object();

    const auto feedOf = [&routingList](int output) -> int {
        if (output >= int(routingList.size()) || isUnrouted(routingList[size_t(output)]))
            return -1;
        const qint64 input = json::toInt(routingList[size_t(output)], -1);
        return input < 0 ? -1 : int(input);
    };
    const auto nameOf = [](const Json &list, int index) {
        if (index < int(list.size()) && json::hasValue(list[size_t(index)], "value"))
            return json::memberText(list[size_t(index)], "value");
        return QString::number(index + 1);
    };

    for (int i = 0; i < outputCount(); ++i) {
        const std::string n = std::to_string(i + 1);
        const int feed = feedOf(i);
        Json &entry = ports["outputs"][n];
        if (!entry.is_object())
            entry = Json::object();
        entry["position"] = n;
        entry["name"] = nameOf(captionOutputs, i);
        entry["in"] = feed < 0 ? std::to_string(kUnrouted) : std::to_string(feed + 1);
    }
    for (int j = 0; j < inputCount(); ++j) {
        const std::string n = std::to_string(j + 1);
        Json shows = Json::array();
        for (int k = 0; k < int(routingList.size()); ++k)
            if (feedOf(k) == j)
                shows.push_back(std::to_string(k + 1));
        Json &entry = ports["inputs"][n];
        if (!entry.is_object())
            entry = Json::object();
        entry["position"] = n;
        entry["name"] = nameOf(captionInputs, j);
        entry["out"] = shows;
    }
    return ports;
}

Json Device::parsePresets(const Json &map)
{
    if (!modes.is_object())
        modes = Json::object();
    const Json &scenes = json::arrayAt(map, {kCaptionKey, "scenes"});
    for (size_t i = 0; i < scenes.size(); ++i)
        modes[std::to_string(i + 1)] = {{"name", json::memberText(scenes[i], "value")}};
    return modes;
}

Json &Device::parseSettings()
{
    kv661EnsureShapes(settings);
    Json &caption = settings[kCaptionKey];
    for (const auto &[side, count, title] :
         {std::tuple{"inputs", inputCount(), "Input "}, std::tuple{"outputs", outputCount(), "Output "}}) {
        Json &list = caption[side];
        if (!ports[side].is_object())
            ports[side] = Json::object();
        Json &portMap = ports[side];
        for (int j = 0; j < count; ++j) {
            const QString n = QString::number(j + 1);
            if (j >= int(list.size())) {
                Json entry = defaultCaptionEntry(j + 1);
                entry["name"] = QString::fromLatin1(title) + n;
                list.push_back(entry);
            }
            Json &entry = list[size_t(j)];
            if (!entry.is_object())
                continue;
            QString key = n;
            for (const char *field : {"index", "position", "id"}) {
                if (json::hasValue(entry, field)) {
                    key = json::memberText(entry, field);
                    break;
                }
            }
            key = kv661Unpadded(key);
            const QString position = kv661Unpadded(json::hasValue(entry, "position") ? json::memberText(entry, "position") : key);
            Json &port = portMap[key.toStdString()];
            if (!port.is_object() && !(port.is_number_integer() && port.get<int>() != -1)) {
                const QString name = json::hasValue(entry, "name")    ? json::memberText(entry, "name")
                                     : json::hasValue(entry, "value") ? json::memberText(entry, "value")
                                                                      : key;
                port = {{"position", position}, {"index", key}, {"name", name}, {"show", true}};
            }
            entry["value"] = port.is_object() && json::hasValue(port, "name") ? json::memberText(port, "name")
                             : json::hasValue(entry, "value")                 ? json::memberText(entry, "value")
                                                                              : QString();
            entry["index"] = key;
            entry["position"] = position;
        }
    }
    for (Json &scene : caption["scenes"]) {
        if (!scene.is_object())
            continue;
        bool number = false;
        const int index = json::memberText(scene, "index").toInt(&number);
        // A scene with no preset of its number keeps its own caption.
        const Json &preset = number ? json::at(modes, {std::to_string(index)}) : Json();
        if (preset.is_object() && preset.contains("name"))
            scene["value"] = json::memberText(preset, "name");
    }
    return settings;
}

MatrixState Device::derive() const
{
    MatrixState state;
    const Json &inputs = json::at(ports, {"inputs"});
    const Json &outputs = json::at(ports, {"outputs"});
    QHash<int, QString> inputNames;
    const QList<int> inputNumbers = kv661Numbers(inputs, inputCount());
    for (const int n : inputNumbers)
        inputNames.insert(n, json::memberText(inputs[std::to_string(n)], "name"));
    QHash<int, QStringList> feeding;
    for (const int o : kv661Numbers(outputs, outputCount())) {
        const Json &entry = outputs[std::to_string(o)];
        bool number = false;
        const int feed = json::memberText(entry, "in").toInt(&number);
        const bool routed = number && feed >= 1 && feed != kUnrouted;
        MatrixPort output{PortRole::output, o, 0, json::memberText(entry, "name"), {}, routed ? feed : -1,
                          json::memberBool(entry, "show", true), LinkState::unknown};
        if (routed) {
            output.connected << inputNames.value(feed, QString::number(feed));
            feeding[feed] << output.name;
        }
        state.outputs << output;
    }
    for (const int n : inputNumbers) {
        const Json &entry = inputs[std::to_string(n)];
        state.inputs << MatrixPort{PortRole::input, n, 0, inputNames.value(n), feeding.value(n), -1,
                                   json::memberBool(entry, "show", true), LinkState::unknown};
    }
    state.ports = state.inputs + state.outputs;
    for (int p = 1; p <= presetCount(); ++p)
        state.presets.presets << MatrixPreset{p, presetName(p)};
    state.admin = true;
    return state;
}

QString Device::presetName(int number) const
{
    const Json &preset = json::at(modes, {std::to_string(number)});
    const QString name = json::memberText(preset, "name");
    return name.isEmpty() ? QStringLiteral("Preset %1").arg(number) : name;
}

// ---- Login and poll

QCoro::Task<ConnResult> Device::login(DeviceItem record)
{
    QPointer<Device> self(this);
    item = record;
    if (!m_initialised)
        init(record);
    loginFailure.clear();
    if (const QString why = addressProblem(*this); !why.isEmpty()) {
        kv661Log(QStringLiteral("login exception: ") + why);
        loginFailure = why;
        co_return ConnResult::failed;
    }
    const QByteArray body = "username=" + formEncode(record.username.value_or(QString())) + "&password="
                            + formEncode(record.password.value_or(QString()));
    HttpOptions options;
    options.contentType = QStringLiteral("application/x-www-form-urlencoded");
    // The matrix answers a good login with a redirect whose cookie is the
    // session, and its page variables in the body: the redirect is the answer.
    options.followRedirects = false;
    const QUrl url(DeviceEndpoint::of(recordAddress(item)).url(QStringLiteral("/login.php")));
    ConnResult result = ConnResult::failed;
    try {
        // Straight to the client: the service would log a failed reply's body.
        const HttpResponse reply = co_await transport().send("POST", url.toString(), body, options);
        if (!self)
            co_return ConnResult::failed;
        const Json variables = parseLoginVariables(reply.text());
        kv661Log(QStringLiteral("login page variables: ") + toJsonText(withoutKey(variables)));
        settings[kLoginKey] = variables;
        if (reply.statusCode != 302) {
            // The matrix's own refusal shows its login page again, page
            // variables and all; anything else is not a KV-661 answering.
            const LoginVerdict declined = declinedLogin(!variables.empty());
            result = declined.result;
            loginFailure = loginProblemMessage(declined.problem, recordAddress(item));
        } else {
            m_cookie = kv661Cookie(reply.headers);
            result = ConnResult::success;
        }
    } catch (const std::exception &error) {
        if (!self)
            co_return ConnResult::failed;
        kv661Log(QStringLiteral("login exception: ") + errorText(error));
        loginFailure = loginProblemMessage(error, recordAddress(item));
        co_return ConnResult::failed;
    }
    kv661Log(QStringLiteral("login %1: %2").arg(recordAddress(item), connResultName(result)));
    if (result == ConnResult::success) {
        forgetAnswer();
        setReach(DeviceReach::reachable);
    }
    co_return result;
}

QCoro::Task<> Device::getAllSettings()
{
    QPointer<Device> self(this);
    if (!m_initialised)
        init(item);
    const PollPass pass = beginPollPass();
    if (const QString why = addressProblem(*this); !why.isEmpty()) {
        setReach(DeviceReach::unreachable, why);
        co_return;
    }
    // Only the two replies are swapped in at the end: the page's own options
    // may change while the reads are out.
    Json answer = Json{{kCaptionKey, json::at(settings, {kCaptionKey})}, {kRoutingKey, json::at(settings, {kRoutingKey})}};
    kv661EnsureShapes(answer);

    HttpOptions options;
    if (!m_cookie.isEmpty())
        options.headers.append({QByteArrayLiteral("Cookie"), m_cookie.toUtf8()});
    const DeviceEndpoint endpoint = DeviceEndpoint::of(recordAddress(item));
    auto captionRead = kv661Read(transport(), endpoint.url(QStringLiteral("/caption.php")), options);
    auto routingRead = kv661Read(transport(), endpoint.url(QStringLiteral("/get_json_scene.php?id=0")), options);
    const Kv661Read caption = co_await captionRead;
    const Kv661Read routing = co_await routingRead;
    if (!self)
        co_return;

    const bool read = caption.reply && routing.reply;
    if (read) {
        answer[kCaptionKey] = parseCaptionPage(caption.reply->text());
        try {
            answer[kRoutingKey] = jsonDecode(routing.reply->text());
        } catch (const std::exception &error) {
            kv661Log(QStringLiteral("Failed to decode %1: %2").arg(QLatin1String(kRoutingKey), errorText(error)));
            answer[kRoutingKey] = Json::array();
        }
        setReach(DeviceReach::reachable);
    } else {
        const QString why = caption.reply ? routing.error : caption.error;
        kv661Log(QStringLiteral("getAllSettings exception: ") + why);
        setReach(DeviceReach::unreachable,
                 QStringLiteral("The matrix at %1 did not send its names and routing (%2). The last ones read are shown; "
                                "check that the matrix is on and reachable.")
                     .arg(recordAddress(item), why));
        co_return;
    }
    if (!passIsCurrent(pass)) {
        kv661Log(QStringLiteral("a change was made while the matrix was read; this older answer is dropped"));
        co_return;
    }
    Json fresh = settings;
    fresh[kCaptionKey] = answer[kCaptionKey];
    fresh[kRoutingKey] = answer[kRoutingKey];
    kv661EnsureShapes(fresh);
    const bool changedAnswer = toJsonText(fresh) != toJsonText(settings);
    settings = fresh;
    ports = parsePorts(settings);
    modes = parsePresets(settings);
    markAnswered();
    publish(pass, derive());
    if (!changedAnswer)
        co_return;
    item.portnamelist = jsonEncode(ports);
    item.modenamelist = jsonEncode(modes);
    // The names and settings are what the matrix just said; a peer's stored
    // ones do not cover them.
    co_await storeOwnRecord(*this, true, StoredReadBack::keepState);
}

// ---- Requests

QCoro::Task<bool> Device::getRequest(QString path)
{
    if (!addressProblem(*this).isEmpty())
        co_return false;
    kv661Log(QStringLiteral("GET ") + path);
    HttpOptions options;
    options.contentType = QStringLiteral("application/x-www-form-urlencoded");
    try {
        const HttpResponse reply =
            co_await transport().get(DeviceEndpoint::of(recordAddress(item)).url(QLatin1Char('/') + path), options);
        co_return reply.statusCode == 200;
    } catch (const std::exception &error) {
        kv661Log(QStringLiteral("GET %1 failed: %2").arg(path, errorText(error)));
        co_return false;
    }
}

QCoro::Task<bool> Device::postRequest(QByteArray body)
{
    if (!addressProblem(*this).isEmpty())
        co_return false;
    HttpOptions options;
    options.contentType = QStringLiteral("application/x-www-form-urlencoded");
    try {
        const HttpResponse reply =
            co_await transport().post(DeviceEndpoint::of(recordAddress(item)).url(QStringLiteral("/caption.php")), body, options);
        co_return reply.statusCode == 200;
    } catch (const std::exception &error) {
        kv661Log(QStringLiteral("POST caption.php failed: ") + errorText(error));
        co_return false;
    }
}

QCoro::Task<QString> Device::executeCommand(QString name, Json parameters)
{
    if (!parameters.is_object())
        parameters = Json::object();
    const QString command = m_handler->buildCommand(name, parameters, CommandHandler::highestVersion());
    const QString url = DeviceEndpoint::of(recordAddress(item)).url(QLatin1Char('/') + command);
    kv661Log(QStringLiteral("Sending GET to ") + url);
    try {
        const HttpResponse response = co_await transport().get(url);
        co_return QStringLiteral("HTTP response: ") + response.text();
    } catch (const std::exception &error) {
        throw KelzoException(QStringLiteral("Failed to send HTTP command: ") + errorText(error));
    }
}

QCoro::Task<Outcome> Device::sendCommand(QString name, Json parameters, QString what)
{
    try {
        const QString reply = co_await executeCommand(name, parameters);
        Q_UNUSED(reply);
        co_return Outcome::success();
    } catch (const std::exception &error) {
        const QString why = errorText(error);
        kv661Log(QStringLiteral("%1 failed: %2").arg(name, why));
        if (const QString off = addressProblem(*this); !off.isEmpty())
            co_return Outcome::failure(off);
        co_return Outcome::failure(QStringLiteral("%1 failed: %2. Check that the matrix at %3 is on and reachable, then "
                                                  "try again.")
                                       .arg(what, why, recordAddress(item)));
    }
}

// ---- Names

std::optional<QString> Device::portNameProblem(const QString &name) const
{
    const QStringList denied = deniedInput().value_or(QStringList());
    for (const QString &character : denied)
        if (name.contains(character))
            return QStringLiteral("Invalid character input. A name may hold letters, digits, blanks and \"_\" only.");
    return std::nullopt;
}

QString Device::portNamesTakenText(const QString &tag, bool reset) const
{
    Q_UNUSED(tag);
    Q_UNUSED(reset);
    return QStringLiteral("Command sent");
}

QCoro::Task<bool> Device::remoteSetPortNames()
{
    QPointer<Device> self(this);
    kv661Log(QStringLiteral("remoteSetPortNames, ") + recordAddress(item));
    parseSettings();
    const QByteArray body = captionFormBody(settings[kCaptionKey]);
    kv661Log(QStringLiteral("caption form: ") + QString::fromUtf8(body));
    const bool sent = co_await postRequest(body);
    if (!self)
        co_return sent;
    if (sent)
        parseSettings();
    announce(DeviceChange::names);
    co_return sent;
}

QCoro::Task<Outcome> Device::writeNames()
{
    QPointer<Device> self(this);
    publishLocal(derive());
    const bool sent = co_await remoteSetPortNames();
    const Outcome outcome = sent ? Outcome::success() : Outcome::failure(unreachable(QStringLiteral("Command failed")));
    if (!self)
        co_return outcome;
    co_await storeRecord(false);
    co_return outcome;
}

QCoro::Task<Outcome> Device::setPortNames(QStringList inputs, QStringList outputs)
{
    if (inputs.size() != inputCount() || outputs.size() != outputCount())
        co_return Outcome::failure(
            QStringLiteral("This matrix needs %1 input and %2 output names.").arg(inputCount()).arg(outputCount()));
    for (const QString &name : inputs + outputs)
        if (const auto why = portNameProblem(name))
            co_return Outcome::failure(*why);
    for (int n = 1; n <= inputCount(); ++n)
        ports["inputs"][std::to_string(n)]["name"] = inputs[n - 1];
    for (int n = 1; n <= outputCount(); ++n)
        ports["outputs"][std::to_string(n)]["name"] = outputs[n - 1];
    co_return co_await writeNames();
}

// ---- Port filter

QList<PortEntry> Device::filterablePorts(PortSide side) const
{
    QList<PortEntry> entries;
    if (side != PortSide::inputs && side != PortSide::outputs)
        return entries;
    const char *name = side == PortSide::inputs ? "inputs" : "outputs";
    const Json &map = json::at(ports, {name});
    for (const int n : kv661Numbers(map, side == PortSide::inputs ? inputCount() : outputCount())) {
        const Json &entry = map[std::to_string(n)];
        entries.append({QString::number(n), json::memberText(entry, "name"), json::memberBool(entry, "show", true)});
    }
    return entries;
}

void Device::setPortShown(PortSide side, const QString &key, bool shown)
{
    if (side != PortSide::inputs && side != PortSide::outputs)
        return;
    Json &map = ports[side == PortSide::inputs ? "inputs" : "outputs"];
    if (!map.is_object() || !map.contains(key.toStdString()) || !map[key.toStdString()].is_object())
        return;
    map[key.toStdString()]["show"] = shown;
    show(derive());
}

} // namespace kelzo::kv661
