#include "core/devices/kv633/device.h"

#include "core/devices/framework/common_logins.h"
#include "core/common/value_helpers.h"
#include "core/data/device_data.h"
#include "core/devices/framework/demo_refusal.h"
#include "core/devices/framework/device_endpoint.h"
#include "core/devices/framework/device_record.h"
#include "core/devices/framework/login_problem.h"
#include "core/devices/framework/routed_matrix_state.h"
#include "core/devices/framework/stored_json.h"
#include "core/devices/kv633/parser.h"
#include "core/services/http/http_service.h"
#include "core/services/http/http_types.h"
#include "core/devices/sxmatrix/matrix_login.h"

#include <QDateTime>
#include <QDebug>
#include <QPointer>

namespace kelzo::kv633 {

using sxmatrix::SxCommandLine;
using sxmatrix::SxFamily;

namespace {

const QString kVideoPath = QStringLiteral("video_set");

const sxmatrix::SxDialect &kv633Dialect()
{
    return sxmatrix::dialect(SxFamily::Kv633);
}

} // namespace

Device::Device(const FamilyServices &context) : MatrixDevice(context), m_status(demoStatus()), m_edidSlots(defaultEdidSlots())
{
    pauseTimer = false;
    settings = settingsOf(m_status);
    ports = portsOf(m_status, m_edidSlots);
    modes = presetsOf(m_status, Json::object());
    show(derive());
}

void Device::init()
{
    m_initialised = true;
    const auto unreadable = [](const QString &why) {
        qInfo().noquote() << QStringLiteral("The stored KV-633 state is unreadable: ") + why;
    };
    const Json saved = storedJson(item.savemodelist, unreadable).value_or(Json());
    if (saved.is_object() && saved.contains("binary")) {
        if (const auto status = statusFromJson(saved["binary"])) {
            m_status = *status;
            if (!m_status.names)
                m_status.names = demoStatus().names;
        }
    }
    const Json storedModes = storedJson(item.modenamelist, unreadable).value_or(Json());
    takeStatus(m_status);
    if (storedModes.is_object())
        modes = presetsOf(m_status, storedModes);
    show(derive());
}

void Device::takeStatus(const sxmatrix::SxStatusRecord &status)
{
    m_status = status;
    const QStringList infos = status.names ? status.names->value(QStringLiteral("edids")) : QStringList();
    for (int i = 0; i < m_edidSlots.size() && i < infos.size(); ++i)
        m_edidSlots[i].info = infos[i];
    for (int o = 0; o < kPorts; ++o) {
        m_switches.display[o] = status.value(QStringLiteral("video_nf"), o) == 1;
        m_switches.hdmiAudio[o] = status.value(QStringLiteral("audio_hdmi"), o) == 1;
        m_switches.deEmbed[o] = status.value(QStringLiteral("audio_dec"), o) == 1;
    }
    settings = settingsOf(status);
    ports = portsOf(status, m_edidSlots);
    modes = presetsOf(status, modes);
}

MatrixState Device::derive() const
{
    QList<int> feeds;
    for (int o = 1; o <= kPorts; ++o)
        feeds << m_status.value(QStringLiteral("video_mx"), o - 1, -1) + 1;
    return routedMatrixState(statusNames(m_status, QStringLiteral("inputs"), QStringLiteral("Input")),
                             statusNames(m_status, QStringLiteral("outputs"), QStringLiteral("Output")), feeds,
                             statusNames(m_status, QStringLiteral("presets"), QStringLiteral("Preset ")));
}

std::array<int, kPorts> Device::inputEdids() const
{
    std::array<int, kPorts> result{};
    const QStringList infos = m_status.names ? m_status.names->value(QStringLiteral("edids")) : QStringList();
    for (int k = 0; k < kPorts; ++k) {
        result[k] = -1;
        const QString info = infos.value(12 + k);
        for (int i = 0; i < m_edidSlots.size(); ++i) {
            if (m_edidSlots[i].info == info) {
                result[k] = i;
                break;
            }
        }
    }
    return result;
}

QCoro::Task<ConnResult> Device::login(DeviceItem record)
{
    QPointer<Device> self(this);
    item = record;
    if (!m_initialised)
        init();
    const sxmatrix::SxMatrixLogin login = co_await sxmatrix::loginSxDevice(*this, kv633Dialect(), record);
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
    const QString address = recordAddress(item);
    const QString url = sxmatrix::statusUrl(kv633Dialect(), address, QDateTime::currentMSecsSinceEpoch());
    HttpOptions options;
    options.totalTimeout_ms = 5000;
    options.responseType = HttpResponseType::Bytes;
    HttpResponse reply;
    try {
        reply = co_await transport().get(url, options);
    } catch (const std::exception &error) {
        if (!self)
            co_return;
        qInfo().noquote() << QStringLiteral("Error in getAllSettings: ") + QString::fromUtf8(error.what());
        setReach(DeviceReach::unreachable, loginProblemMessage(loginProblemOf(error), address));
        co_return;
    }
    if (!self)
        co_return;
    if (reply.statusCode != 200) {
        qInfo().noquote() << QStringLiteral("getAllSettings: status %1; the last state is kept").arg(reply.statusCode);
        co_return;
    }
    const sxmatrix::SxParseResult parsed = sxmatrix::parseStatus(kv633Dialect(), reply.body);
    if (!parsed.record) {
        qInfo().noquote() << (parsed.markerMissing ? QStringLiteral("parseData: ") : QStringLiteral("Error in getAllSettings: "))
                                 + parsed.error;
        co_return;
    }
    if (!passIsCurrent(pass)) {
        qInfo().noquote() << QStringLiteral("A change was made while the matrix was read; this older answer is dropped");
        co_return;
    }
    takeStatus(*parsed.record);
    markAnswered();
    setReach(DeviceReach::reachable);
    publish(pass, derive());
    Q_EMIT changed(DeviceChange::Status);
}

Json Device::parsePresets(const Json &)
{
    return modes;
}

QCoro::Task<Outcome> Device::post(QString path, QString body, bool anonymous)
{
    if (const QString why = addressProblem(*this); !why.isEmpty())
        co_return Outcome::failure(why);
    const QString address = recordAddress(item);
    const QString url = DeviceEndpoint::of(address).url(QLatin1Char('/') + path);
    HttpHeaders headers;
    if (!anonymous && !m_cookie.isEmpty())
        headers.push_back({"Cookie", m_cookie.toUtf8()});
    HttpOptions options = HttpService::createOptions(QStringLiteral("application/x-www-form-urlencoded"), headers);
    options.totalTimeout_ms = 5000;
    qInfo().noquote() << QStringLiteral("post ") + path + QStringLiteral(" to ") + address;
    int status = 0;
    try {
        const HttpResponse reply = co_await transport().post(url, body.toUtf8(), options);
        status = reply.statusCode;
    } catch (const HttpError &error) {
        qInfo().noquote() << QStringLiteral("post failed: ") + QString::fromUtf8(error.what());
        if (const std::optional<QString> why = refusalOf(error))
            co_return Outcome::refusal(*why);
        if (error.kind() != HttpErrorKind::badResponse || !error.response())
            co_return Outcome::failure(QStringLiteral("Communication error: ") + loginProblemMessage(loginProblemOf(error), address));
        status = error.response()->statusCode;
    } catch (const std::exception &error) {
        qInfo().noquote() << QStringLiteral("post failed: ") + QString::fromUtf8(error.what());
        co_return Outcome::failure(QStringLiteral("Communication error: ") + loginProblemMessage(loginProblemOf(error), address));
    }
    const bool ok = anonymous ? status == 200 : status / 100 == 2;
    if (ok)
        co_return Outcome::success();
    if (anonymous)
        co_return Outcome::failure(QStringLiteral("Communication error: the matrix answered with status %1 and did not "
                                                  "take the preset. Check the matrix, then try again.")
                                       .arg(status));
    co_return Outcome::failure(QStringLiteral("Communication error: the matrix refused the command (status %1). Log in "
                                              "again from the device list, then try again.")
                                   .arg(status));
}

QCoro::Task<Outcome> Device::sendSwitch(const QString &group, const QString &verb, const QString &key, int output, bool on)
{
    if (output < 1 || output > kPorts)
        co_return Outcome::failure(QStringLiteral("The KV-633 has outputs 1 to 4 only."));
    for (auto &[name, values] : m_status.groups) {
        if (name == group && output - 1 < values.size())
            values[output - 1] = on ? 1 : 0;
    }
    takeStatus(m_status);
    publishLocal(derive());
    Q_EMIT changed(DeviceChange::Status);
    const QString path = verb == QLatin1String("#video_d") ? kVideoPath : QStringLiteral("audio_set");
    const QString line = SxCommandLine(verb + QStringLiteral(" out") + QString::number(output)).set(key, on ? 1 : 0).text();
    co_return co_await post(path, line);
}

QCoro::Task<Outcome> Device::setDisplay(int output, bool on)
{
    return sendSwitch(QStringLiteral("video_nf"), QStringLiteral("#video_d"), QStringLiteral("onoff"), output, on);
}

QCoro::Task<Outcome> Device::setHdmiAudio(int output, bool on)
{
    return sendSwitch(QStringLiteral("audio_hdmi"), QStringLiteral("#audio_d"), QStringLiteral("hdmi"), output, on);
}

QCoro::Task<Outcome> Device::setDeEmbed(int output, bool on)
{
    return sendSwitch(QStringLiteral("audio_dec"), QStringLiteral("#audio_d"), QStringLiteral("dec"), output, on);
}

QCoro::Task<Outcome> Device::setInputEdid(int input, int slot)
{
    if (input < 1 || input > kPorts || slot < 0 || slot >= m_edidSlots.size())
        co_return Outcome::failure(QStringLiteral("Choose one of the EDID slots for inputs 1 to 4."));
    const EdidSlot chosen = m_edidSlots[slot];
    if (m_status.names) {
        QStringList &edids = (*m_status.names)[QStringLiteral("edids")];
        while (edids.size() < kEdidSlots)
            edids << QString();
        edids[12 + input - 1] = chosen.info;
    }
    takeStatus(m_status);
    publishLocal(derive());
    Q_EMIT changed(DeviceChange::Status);
    const QString line =
        QStringLiteral("#edid in") + QString::number(input) + QStringLiteral(" cfg=") + chosen.id;
    co_return co_await post(QStringLiteral("edid_set"), line);
}

QCoro::Task<Outcome> Device::routeOutputs(PortList outputs, std::optional<MatrixPort> input)
{
    QPointer<Device> self(this);
    if (!input)
        co_return Outcome::failure(QStringLiteral("The KV-633 always shows an input on every output. Choose an input."));
    if (outputs.isEmpty())
        co_return Outcome::success();
    if (!co_await readBeforeSending())
        co_return Outcome::failure(reachProblem());
    if (!self)
        co_return Outcome::failure(QStringLiteral("The page was closed."));
    for (auto &[name, values] : m_status.groups) {
        if (name != QLatin1String("video_mx"))
            continue;
        for (const MatrixPort &o : outputs)
            if (o.port >= 1 && o.port <= values.size())
                values[o.port - 1] = input->port - 1;
    }
    takeStatus(m_status);
    publishLocal(derive());
    if (outputs.size() == kPorts) {
        const QString line = SxCommandLine(QStringLiteral("#video_d out0"))
                                 .set(QStringLiteral("matrix"), input->port)
                                 .set(QStringLiteral("onoff"), 1)
                                 .text();
        co_return co_await post(kVideoPath, line);
    }
    // One line per output, in the order chosen, each awaited before the next.
    for (const MatrixPort &o : outputs) {
        const QString line = SxCommandLine(QStringLiteral("#video_d out") + QString::number(o.port))
                                 .set(QStringLiteral("matrix"), input->port)
                                 .set(QStringLiteral("onoff"), 1)
                                 .text();
        const Outcome sent = co_await post(kVideoPath, line);
        if (!self)
            co_return Outcome::failure(QStringLiteral("The page was closed."));
        if (!sent)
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
    const QString line = SxCommandLine(QStringLiteral("#preset:") + QString::number(number)).set(QStringLiteral("exe"), 0).text();
    co_return co_await post(kVideoPath, line, true);
}

QCoro::Task<Outcome> Device::savePreset(int number)
{
    if (number < 1 || number > kPresets)
        co_return Outcome::failure(QStringLiteral("Choose one of the presets 1 to 8."));
    const QString line = SxCommandLine(QStringLiteral("#preset:") + QString::number(number)).set(QStringLiteral("exe"), 1).text();
    co_return co_await post(kVideoPath, line, true);
}

QList<PresetAliases::Alias> Device::presetAliases() const
{
    QList<Alias> list;
    const QStringList names = statusNames(m_status, QStringLiteral("presets"), QStringLiteral("Preset "));
    for (int p = 1; p <= kPresets; ++p)
        list.append({p, QStringLiteral("Preset %1").arg(p), names[p - 1], true});
    return list;
}

QCoro::Task<Outcome> Device::setPresetAliases(QStringList aliases)
{
    QPointer<Device> self(this);
    QStringList names = statusNames(m_status, QStringLiteral("presets"), QStringLiteral("Preset "));
    QString body;
    for (int p = 0; p < kPresets; ++p) {
        const QString name = p < aliases.size() ? aliases[p].trimmed() : names[p];
        if (name.isEmpty())
            co_return Outcome::failure(QStringLiteral("Preset %1 needs a name.").arg(p + 1));
        const SxCommandLine line = SxCommandLine(QStringLiteral("#name") + QString::number(8 + p)).name(QStringLiteral("str"), name);
        if (!line.ok())
            co_return Outcome::failure(*line.problem());
        body += line.text();
        names[p] = name;
    }
    if (m_status.names)
        (*m_status.names)[QStringLiteral("presets")] = names;
    takeStatus(m_status);
    publishLocal(derive());
    const Outcome sent = co_await post(kVideoPath, body);
    if (!self)
        co_return sent;
    co_await storeDeviceRecord(*this);
    co_return sent;
}

std::optional<QString> Device::portNameProblem(const QString &name) const
{
    return sxmatrix::commandNameProblem(name);
}

QCoro::Task<Outcome> Device::setPortNames(QStringList inputs, QStringList outputs)
{
    QPointer<Device> self(this);
    if (inputs.size() != kPorts || outputs.size() != kPorts)
        co_return Outcome::failure(QStringLiteral("The KV-633 needs four input and four output names."));
    QString body;
    const QStringList all = inputs + outputs;
    for (int k = 0; k < all.size(); ++k) {
        if (all[k].trimmed().isEmpty())
            co_return Outcome::failure(QStringLiteral("Every port needs a name."));
        const SxCommandLine line =
            SxCommandLine(QStringLiteral("#name") + QString::number(k)).name(QStringLiteral("str"), all[k].trimmed()).terminate();
        if (!line.ok())
            co_return Outcome::failure(*line.problem());
        body += line.text();
    }
    if (m_status.names) {
        (*m_status.names)[QStringLiteral("inputs")] = all.mid(0, kPorts);
        (*m_status.names)[QStringLiteral("outputs")] = all.mid(kPorts);
        for (QString &name : (*m_status.names)[QStringLiteral("inputs")])
            name = name.trimmed();
        for (QString &name : (*m_status.names)[QStringLiteral("outputs")])
            name = name.trimmed();
    }
    takeStatus(m_status);
    publishLocal(derive());
    const Outcome sent = co_await post(kVideoPath, body);
    if (!self)
        co_return sent;
    co_await storeDeviceRecord(*this);
    co_return sent;
}

} // namespace kelzo::kv633
