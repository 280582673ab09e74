#include "core/devices/kv649/device.h"

#include "core/common/value_helpers.h"
#include "core/data/device_data.h"
#include "core/devices/framework/device_record.h"
#include "core/devices/framework/login_problem.h"
#include "core/devices/framework/routed_matrix_state.h"
#include "core/devices/framework/stored_json.h"
#include "core/services/http/http_types.h"

#include <QDateTime>
#include <QHash>
#include <QDebug>
#include <QPointer>
#include <chrono>

namespace kelzo::kv649 {

using sxmatrix::SxCommandLine;

namespace {

const QString kVideoPath = QStringLiteral("video.set");
const QString kAudioPath = QStringLiteral("audio.set");
const QString kCecPath = QStringLiteral("cec.set");
constexpr std::chrono::milliseconds kRenameGap(500);

std::string key(int n)
{
    return std::to_string(n);
}

QString textOf(const Json &map, const std::string &k)
{
    return map.is_object() && map.contains(k) && map[k].is_string() ? QString::fromStdString(map[k].get<std::string>()) : QString();
}

Json decoded(const RequiredField<QString> &field)
{
    return storedJson(field, [](const QString &why) {
               qInfo().noquote() << QStringLiteral("The stored KV-649 state is unreadable: ") + why;
           }).value_or(Json());
}

Json defaultPorts()
{
    Json ports{{"outputs", Json::object()}, {"inputs", Json::object()}};
    for (int n = 1; n <= kPorts; ++n) {
        ports["outputs"][key(n)] = Json{{"name", "Output" + key(n)}, {"in", key(n - 1)}};
        ports["inputs"][key(n)] = Json{{"name", "Input" + key(n)}};
    }
    return ports;
}

Json defaultModes()
{
    Json modes = Json::object();
    for (int p = 1; p <= kPresets; ++p)
        modes[key(p)] = Json{{"val", p}, {"name", "mode" + key(p)}, {"data", Json::object()}};
    return modes;
}

sxmatrix::StatusMatrixRow kv649Row()
{
    sxmatrix::StatusMatrixRow row = sxmatrix::StatusMatrixRow::shaped(kPorts, kPorts, kPresets);
    row.postRule.refusedFor = [](int) {
        return QStringLiteral("Communication error: the matrix did not take the command. Check that it is on and "
                              "reachable, then try again.");
    };
    return row;
}

} // namespace

Device::Device(const FamilyServices &context) : StatusMatrixDevice(context, kv649Row())
{
    settings = Json{{"received", demoReceived()}};
    ports = defaultPorts();
    modes = defaultModes();
    take(settings["received"]);
    show(derive());
}

void Device::restoreState()
{
    const Json saved = decoded(item.savemodelist);
    if (saved.is_object() && saved.contains("received") && saved["received"].is_object()) {
        settings["received"] = saved["received"];
        if (saved.contains("names"))
            settings["names"] = saved["names"];
    }
    const Json storedModes = decoded(item.modenamelist);
    for (int p = 1; p <= kPresets; ++p) {
        const QString name = storedModes.is_object() && storedModes.contains(key(p)) ? textOf(storedModes[key(p)], "name") : QString();
        if (!name.isEmpty())
            modes[key(p)]["name"] = name;
    }
    take(settings["received"]);
}

int Device::value(int n, const char *group, const char *name, int fallback) const
{
    const Json &received = settings["received"];
    const std::string g = group + key(n);
    if (!received.contains(key(n)) || !received[key(n)].contains(g) || !received[key(n)][g].contains(name)
        || !received[key(n)][g][name].is_number_integer())
        return fallback;
    return received[key(n)][g][name].get<int>();
}

void Device::setValue(int n, const char *group, const char *name, int v)
{
    settings["received"][key(n)][group + key(n)][name] = v;
}

void Device::take(const Json &received)
{
    settings["received"] = received;
    for (int n = 1; n <= kPorts; ++n) {
        ports["inputs"][key(n)]["name"] = received.contains("port_i" + key(n)) ? received["port_i" + key(n)] : Json("Input" + key(n));
        ports["outputs"][key(n)]["name"] =
            received.contains("port_ohdmi" + key(n)) ? received["port_ohdmi" + key(n)] : Json("Output" + key(n));
        ports["outputs"][key(n)]["in"] = key(value(n, "VO:", "IN", 0));
        const int source = value(n, "AI:", "M", 0);
        m_audio.inputs[n - 1] = source >= 0 && source <= 2 ? InputAudio(source) : InputAudio::off;
        m_audio.analogOut[n - 1] = value(n, "AO:", "iis", 0) == 1;
        m_audio.spdifOut[n - 1] = value(n, "AO:", "spdif", 0) == 1;
    }
    parsePresets(settings);
}

Json Device::parsePresets(const Json &state)
{
    // A preset the status names nothing for keeps the name it had.
    const Json received = state.contains("received") ? state["received"] : Json::object();
    for (int p = 1; p <= kPresets; ++p) {
        const QString name = textOf(received, "grp" + key(p));
        if (!name.isEmpty())
            modes[key(p)]["name"] = name;
    }
    return modes;
}

MatrixState Device::derive() const
{
    QStringList inputs;
    QStringList outputs;
    QList<int> feeds;
    for (int n = 1; n <= kPorts; ++n) {
        inputs << textOf(ports["inputs"][key(n)], "name");
        outputs << textOf(ports["outputs"][key(n)], "name");
        feeds << value(n, "VO:", "IN", 0);
    }
    QStringList presets;
    for (int p = 1; p <= kPresets; ++p)
        presets << textOf(modes[key(p)], "name");
    return routedMatrixState(inputs, outputs, feeds, presets);
}

void Device::changedLocally()
{
    take(settings["received"]);
    publishLocal(derive());
    Q_EMIT changed(DeviceChange::status);
}

QCoro::Task<ConnResult> Device::signIn(DeviceItem record)
{
    QPointer<Device> self(this);
    loginFailure.clear();
    if (const QString why = addressProblem(*this); !why.isEmpty()) {
        loginFailure = why;
        co_return ConnResult::ipError;
    }
    HttpOptions options;
    AccountCheck check = AccountCheck::malformed;
    try {
        // Past the service's log of failed replies: the body is the device's account list.
        const HttpResponse reply =
            co_await transport().send("GET", recordUrl(item, QStringLiteral("/all_dat.get")), {},
                                      options);
        if (!self)
            co_return ConnResult::failed;
        check = checkAccounts(reply.text(), record.username.value_or(QString()), record.password.value_or(QString()));
    } catch (const HttpError &error) {
        if (!self)
            co_return ConnResult::failed;
        qInfo().noquote() << QStringLiteral("KV-649 login: the account check failed (%1)").arg(httpErrorKindName(error.kind()));
        loginFailure = loginProblemMessage(error, recordAddress(item));
        co_return ConnResult::failed;
    } catch (const std::exception &error) {
        if (!self)
            co_return ConnResult::failed;
        qInfo().noquote() << QStringLiteral("KV-649 login: ") + QString::fromUtf8(error.what());
        loginFailure = loginProblemMessage(error, recordAddress(item));
        co_return ConnResult::failed;
    }
    switch (check) {
    case AccountCheck::match:
        forgetAnswer();
        setReach(DeviceReach::reachable);
        co_return ConnResult::success;
    case AccountCheck::noMatch:
        loginFailure = loginProblemMessage(LoginProblem::wrongPassword, recordAddress(item));
        co_return ConnResult::nameOrPassError;
    case AccountCheck::malformed:
        break;
    }
    loginFailure = loginProblemMessage(LoginProblem::refused, recordAddress(item));
    co_return ConnResult::failed;
}

QCoro::Task<> Device::pollPass(PollPass pass)
{
    QPointer<Device> self(this);
    const QString url =
        recordUrl(item, QStringLiteral("/video.get")
        + QString::number(QDateTime::currentMSecsSinceEpoch()));
    HttpOptions options;
    const std::optional<HttpResponse> reply = co_await pollRead(url, options, QStringLiteral("Error in getAllSettings: "));
    if (!self || !reply)
        co_return;
    setReach(DeviceReach::reachable);
    if (reply->statusCode != 200) {
        qInfo().noquote() << QStringLiteral("getAllSettings: status %1; the last state is kept").arg(reply->statusCode);
        co_return;
    }
    const StatusRead read = parseStatusReply(reply->text());
    if (!read.received) {
        if (!read.tooShort)
            qInfo().noquote() << QStringLiteral("Error in getAllSettings: ") + read.error;
        co_return;
    }
    if (!keepPass(pass))
        co_return;
    if (read.names)
        settings["names"] = *read.names;
    else
        qInfo().noquote() << QStringLiteral("Error in getAllSettings: ") + read.error;
    take(*read.received);
    markAnswered();
    publish(pass, derive());
    Q_EMIT changed(DeviceChange::status);
}

QCoro::Task<Outcome> Device::post(QString path, QString body)
{
    sxmatrix::SxPost form;
    form.path = std::move(path);
    form.body = std::move(body);
    form.only200 = true;
    co_return co_await postBody(std::move(form), true);
}

QCoro::Task<Outcome> Device::routeOutputs(PortList outputs, std::optional<MatrixPort> input)
{
    const QString noInput = QStringLiteral("The KV-649 always shows an input on every output. Choose an input.");
    if (const std::optional<Outcome> answer = co_await routeGate(outputs, input, noInput))
        co_return *answer;
    for (const MatrixPort &o : outputs)
        if (o.port >= 1 && o.port <= kPorts)
            setValue(o.port, "VO:", "IN", input->port);
    changedLocally();
    const auto sendOne = [this, in = input->port](const MatrixPort &o) {
        return post(kVideoPath, SxCommandLine(QStringLiteral("#video_d out%1").arg(o.port)).set(QStringLiteral("matrix"), in).text());
    };
    co_return co_await sendInTurn(outputs, sendOne);
}

QCoro::Task<Outcome> Device::setInputAudio(int input, InputAudio source)
{
    if (input < 1 || input > kPorts)
        co_return Outcome::failure(QStringLiteral("The KV-649 has inputs 1 to 8 only."));
    setValue(input, "AI:", "M", int(source));
    changedLocally();
    co_return co_await post(kAudioPath, SxCommandLine(QStringLiteral("#audio_d in") + QString::number(input))
                                            .set(QStringLiteral("enc"), int(source))
                                            .text());
}

QCoro::Task<Outcome> Device::setAnalogOut(int output, bool on)
{
    if (output < 1 || output > kPorts)
        co_return Outcome::failure(QStringLiteral("The KV-649 has outputs 1 to 8 only."));
    setValue(output, "AO:", "iis", on ? 1 : 0);
    changedLocally();
    co_return co_await post(kAudioPath, SxCommandLine(QStringLiteral("#audio_d out") + QString::number(output))
                                            .set(QStringLiteral("iis"), on ? 1 : 0)
                                            .text());
}

QCoro::Task<Outcome> Device::setSpdifOut(int output, bool on)
{
    if (output < 1 || output > kPorts)
        co_return Outcome::failure(QStringLiteral("The KV-649 has outputs 1 to 8 only."));
    setValue(output, "AO:", "spdif", on ? 1 : 0);
    changedLocally();
    co_return co_await post(kAudioPath, SxCommandLine(QStringLiteral("#audio_d out") + QString::number(output))
                                            .set(QStringLiteral("spdif"), on ? 1 : 0)
                                            .text());
}

QCoro::Task<Outcome> Device::setDisplayPower(int display, bool on)
{
    if (display < 0 || display > 1)
        co_return Outcome::failure(QStringLiteral("The KV-649 powers the displays on outputs 1 and 2 only."));
    co_return co_await post(kCecPath, SxCommandLine(QStringLiteral("#cec tv") + QString::number(display))
                                          .set(QStringLiteral("onoff"), on ? 1 : 0)
                                          .text());
}

QCoro::Task<Outcome> Device::presetCommand(int number, bool save)
{
    co_return co_await post(kVideoPath, SxCommandLine(QStringLiteral("#group%1").arg(number)).set(QStringLiteral("exe"), save ? 1 : 2).text());
}

QList<PresetAliases::Alias> Device::presetAliases() const
{
    QList<Alias> list;
    const Json names = settings.contains("names") && settings["names"].contains("presets") ? settings["names"]["presets"] : Json::array();
    for (int p = 1; p <= kPresets; ++p) {
        const QString alias = textOf(modes[key(p)], "name");
        const QString own = names.is_array() && names.size() > std::size_t(p - 1) && names[p - 1].is_string()
                                ? QString::fromStdString(names[p - 1].get<std::string>())
                                : alias;
        list.append({p, own, alias, true});
    }
    return list;
}

QCoro::Task<Outcome> Device::setPresetAliases(PresetNames given)
{
    QPointer<Device> self(this);
    qInfo().noquote() << QStringLiteral("remoteSetPresetNames, ") + recordAddress(item);
    if (!settings.contains("names") || !settings["names"].contains("presets") || !settings["names"]["presets"].is_array()) {
        qInfo().noquote() << QStringLiteral("remoteSetPresetNames: the matrix has not been read yet; no name is sent");
        co_return Outcome::failure(QStringLiteral("The preset names can be sent once the matrix has been read. Wait "
                                                  "for the next refresh, then try again."));
    }
    const Json known = settings["names"]["presets"];
    QStringList own;
    for (int p = 1; p <= kPresets; ++p)
        own << (known.size() > std::size_t(p - 1) && known[p - 1].is_string() ? QString::fromStdString(known[p - 1].get<std::string>())
                                                                               : QString());
    QStringList aliases = withPresetNames(own, given);
    QList<sxmatrix::NameLine> lines;
    const auto lineOf = [](int i, const QString &name) {
        return sxmatrix::NameLine{kVideoPath, SxCommandLine(QStringLiteral("#group%1").arg(i + 1)).name(QStringLiteral("name"), name).text(),
                                  QStringLiteral("preset %1").arg(i + 1)};
    };
    if (const auto problem = nameLines(own, aliases, QStringLiteral("Preset %1 needs a name."), lineOf, lines))
        co_return Outcome::failure(*problem);
    // Only the names that change: another writer's name of another preset stays.
    QHash<QString, std::pair<int, QString>> presetOf;
    for (int p = 0; p < aliases.size(); ++p) {
        if (aliases[p] == own[p])
            continue;
        modes[key(p + 1)]["name"] = aliases[p];
        presetOf.insert(lineOf(p, aliases[p]).line, {p + 1, aliases[p]});
    }
    qInfo().noquote() << QStringLiteral("apply from modes, ") + recordAddress(item);
    publishLocal(derive());
    if (lines.isEmpty())
        co_return Outcome::success();
    const auto sendLine = [this, presetOf](const sxmatrix::NameLine &line) {
        const auto named = presetOf.value(line.line, {0, QString()});
        return postPresetName(line, named.first, named.second);
    };
    co_return co_await postNames(std::move(lines), kRenameGap, sendLine);
}

QCoro::Task<Outcome> Device::postPresetName(sxmatrix::NameLine line, int preset, QString name)
{
    QPointer<Device> self(this);
    const Outcome sent = co_await post(line.path, line.line);
    // A name the matrix took is the one it holds from now on, as its next
    // status will say: a later save is told apart from it, and the state
    // read back from the record before that status keeps it.
    if (self && sent && preset >= 1 && preset <= kPresets) {
        settings["names"]["presets"][std::size_t(preset - 1)] = name.toStdString();
        settings["received"]["grp" + key(preset)] = name.toStdString();
    }
    co_return sent;
}

QCoro::Task<Outcome> Device::setPortNames(QStringList inputs, QStringList outputs)
{
    QPointer<Device> self(this);
    qInfo().noquote() << QStringLiteral("remoteSetPortNames, ") + recordAddress(item);
    if (inputs.size() != kPorts || outputs.size() != kPorts)
        co_return Outcome::failure(QStringLiteral("The KV-649 needs eight input and eight output names."));
    QList<sxmatrix::NameLine> lines;
    for (const auto &[names, head] : {std::pair{&inputs, "#port in"}, std::pair{&outputs, "#port hdmi"}}) {
        const auto lineOf = [head = QLatin1String(head)](int i, const QString &name) {
            return sxmatrix::NameLine{kVideoPath, SxCommandLine(head + QString::number(i + 1)).name(QStringLiteral("name"), name).text(), QString()};
        };
        if (const auto problem = nameLines({}, *names, QStringLiteral("Every port needs a name."), lineOf, lines))
            co_return Outcome::failure(*problem);
    }
    for (int n = 1; n <= kPorts; ++n) {
        settings["received"]["port_i" + key(n)] = inputs[n - 1];
        settings["received"]["port_ohdmi" + key(n)] = outputs[n - 1];
    }
    qInfo().noquote() << QStringLiteral("apply from ports, ") + recordAddress(item);
    changedLocally();
    const Outcome sent = co_await post(kVideoPath, joinedLines(lines) + QLatin1Char('#'));
    if (!self)
        co_return sent;
    co_await storeDeviceRecord(*this);
    co_return sent;
}

} // namespace kelzo::kv649
