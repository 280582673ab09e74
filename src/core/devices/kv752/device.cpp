#include "core/devices/kv752/device.h"
#include "core/devices/kinds/avip_controller/session_greeting.h"
#include "core/common/signal_latch.h"

#include "core/common/error_text.h"
#include "core/common/line_session.h"
#include "core/common/value_helpers.h"
#include "core/data/device_data.h"
#include "core/devices/framework/device_endpoint.h"
#include "core/devices/kv752/kvy_protocol.h"
#include "core/devices/kv752/kvy_status_parser.h"
#include "core/devices/kv752/kvy_units.h"
#include "core/devices/kv752/refresh_system.h"
#include "core/devices/framework/store_record.h"

#include <QCoro/QCoroSignal>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDebug>
#include <QPointer>
#include <QRegularExpression>

namespace kelzo::kv752 {

namespace {

// Replies end at the controller's prompt; the greeting is its welcome line or prompt.
class KvyFramer : public ReplyFramer
{
public:
    std::optional<Cut> cutReply(const QString &buffer) const override
    {
        const auto match = kvyPromptRegex().match(buffer);
        if (!match.hasMatch())
            return std::nullopt;
        return Cut{match.capturedStart(), match.capturedEnd()};
    }
    Greeting readGreeting(const QString &buffer) const override
    {
        if (const auto match = kvyPromptRegex().match(buffer); match.hasMatch())
            return {true, true, match.capturedEnd()};
        if (looksLikeLogin(buffer))
            return {true, false, buffer.size()};
        return {};
    }
};

// How long a poll waits for the channel, and for its command to go on the wire.
constexpr int kChannelWait_ms = 8000;

const char *const kDeviceRouteMaps[] = {"matrix get", "matrix audio get", "matrix video get"};

Json emptyPorts()
{
    return {{"outputs", Json::array()}, {"inputs", Json::array()}, {"scenes", Json::array()},
            {"groups", Json::array()}, {"videoWalls", Json::array()}};
}

Json pageOptions()
{
    return {{"lastViewed", "routing"}, {"showPreviews", false}};
}

} // namespace

Device::Device(const FamilyServices &context)
    : DeviceObject(context),
      m_session(new LineSession(std::make_unique<KvyFramer>(), QStringLiteral("KV752: "), this)),
      m_refresh(new RefreshSystem(*this))
{
    pauseTimer = false;
    settings = {{"settings", pageOptions()}};
    ports = emptyPorts();
    for (int n = 1; n <= 4; ++n)
        modes[std::to_string(n)] = {{"val", n}, {"name", "mode" + std::to_string(n)}, {"data", Json::object()}};
    m_session->setSocketMaker([this](QObject *parent) { return transport().lineSocket(parent); });
    connect(m_session, &LineSession::greeted, this, &Device::onGreeted);
    connect(m_session, &LineSession::failed, this, &Device::onCommandFailed);
    connect(m_session, &LineSession::replied, this, [this](const QString &command, const QString &reply) {
        try {
            processKvyResponse(command, reply);
        } catch (const std::exception &error) {
            qInfo().noquote() << QStringLiteral("KV752: the reply to ") + command + QStringLiteral(" could not be filed: ")
                                     + QString::fromUtf8(error.what());
        }
    });
}

Device::~Device() = default;

const QStringList &Device::logicalCommands()
{
    static const QStringList keys = {QStringLiteral("login"),
                                     QStringLiteral("config get devicejsonstring"),
                                     QStringLiteral("matrix get"),
                                     QStringLiteral("matrix audio get"),
                                     QStringLiteral("matrix video get"),
                                     QStringLiteral("config get scenejsonstring"),
                                     QStringLiteral("vw get"),
                                     QStringLiteral("config get device status")};
    return keys;
}

void Device::completeLogical(const QString &key)
{
    if (logicalCommands().contains(key))
        Q_EMIT logicalCompleted(key);
}

QCoro::Task<bool> Device::waitLogical(QString key, int timeout_ms)
{
    QPointer<Device> self(this);
    QDeadlineTimer deadline(timeout_ms);
    while (!deadline.hasExpired()) {
        // Each wait takes the signal on a latch of its own frame (see signalWithin).
        SignalLatch arrived;
        QString completed;
        connect(this, &Device::logicalCompleted, &arrived, [&arrived, &completed](const QString &done) {
            completed = done;
            arrived.release();
        });
        co_await qCoro(&arrived, &SignalLatch::released, std::chrono::milliseconds(deadline.remainingTime()));
        if (!self || !arrived.isReleased())
            co_return false;
        if (completed == key)
            co_return true;
    }
    co_return false;
}

Json Device::userLockableMap() const
{
    const auto entry = [](const char *name) { return Json{{"name", name}, {"enabled", false}, {"parent", "general"}}; };
    return {{"general",
             {{"showPreviews", entry("Show Previews")},
              {"nativeInputAnalogVolume", entry("Native Input Analog Volume")},
              {"nativeOutputAnalogVolume", entry("Native Output Analog Volume")}}}};
}

void Device::restoreFromRecord()
{
    m_restored = true;
    const auto decoded = [](const std::optional<QString> &text, const char *what) -> Json {
        if (!text || text->isEmpty() || *text == QLatin1String("null"))
            return Json();
        try {
            return jsonDecode(*text);
        } catch (const std::exception &error) {
            qInfo().noquote() << QStringLiteral("KV752: the stored ") + QLatin1String(what) + QStringLiteral(" are unreadable: ")
                                     + QString::fromUtf8(error.what());
            return Json();
        }
    };
    const auto field = [](const auto &value) { return value.isSet() ? std::optional<QString>(value.get()) : std::nullopt; };
    if (const Json stored = decoded(field(item.portnamelist), "ports");
        stored.is_object() && stored.contains("inputs") && stored.contains("outputs"))
        ports = stored;
    if (const Json stored = decoded(field(item.modenamelist), "modes"); stored.is_object() && !stored.empty())
        modes = stored;
    if (const Json stored = decoded(field(item.savemodelist), "settings");
        stored.is_object() && !stored.contains("inputs") && !stored.contains("outputs"))
        settings = stored;
}

void Device::ensureMatrixPresetScenes()
{
    const Json &scenes = settings.value("config get scenejsonstring", Json());
    if (scenes.is_object() && scenes.contains("response") && scenes["response"].is_array() && !scenes["response"].empty())
        return;
    settings["config get scenejsonstring"] = {{"response", defaultMatrixPresetScenes()}};
}

void Device::configureSession()
{
    const QString address = (item.ipaddr.isSet() ? item.ipaddr.get() : QString());
    const std::optional<DeviceEndpoint> endpoint = DeviceEndpoint::parse(address);
    if (endpoint && transport().reachesIpv4(address))
        m_session->setTarget(endpoint->host, endpoint->port ? endpoint->port : kTelnetPort);
    else
        m_session->setTarget(QString(), 0);
}

QCoro::Task<ConnResult> Device::login(DeviceItem record)
{
    item = record;
    if (!m_restored)
        restoreFromRecord();
    loginFailure.clear();
    configureSession();
    const bool reachable = transport().reachesIpv4(item.ipaddr.isSet() ? item.ipaddr.get() : QString());
    return avip::loginOnSession(*this, m_session,
                                {reachable, QStringLiteral("KV752 login completer timed out"),
                                 QStringLiteral("The KV-752 at %1 did not greet on its telnet port within 5 seconds. Check the address "
                                                "and that the controller is on and reachable, then log in again."),
                                 QStringLiteral("The KV-752 at %1")});
}

void Device::onGreeted()
{
    settings["login"] = {{"response", "login"}};
    completeLogical(QStringLiteral("login"));
}

avip::Press Device::writeCommand(const QString &command)
{
    if (!m_session->isConnected() && m_session->reconnectEnabled())
        configureSession();
    return m_session->isOnWire(m_session->write(command)) ? avip::Press::sent : avip::Press::queued;
}

QCoro::Task<bool> Device::sendAndWait(QString command)
{
    QPointer<Device> self(this);
    co_await m_session->waitIdle(kChannelWait_ms);
    if (!self)
        co_return false;
    // Nothing piles up behind a command that is stuck: that one fails at its
    // deadline, and the next poll asks again.
    if (!m_session->isIdle()) {
        qInfo().noquote() << QStringLiteral("KV752: the channel is still busy; not sent: ") + command;
        co_return false;
    }
    if (!m_session->isConnected() && m_session->reconnectEnabled())
        configureSession();
    co_return co_await m_session->request(command, kChannelWait_ms);
}

void Device::onCommandFailed(const QString &command, CommandFailure failure)
{
    const QString address = item.ipaddr.isSet() ? item.ipaddr.get() : QString();
    QString advice;
    switch (failure) {
    case CommandFailure::overdue:
        advice = QStringLiteral("The KV-752 at %1 did not finish its answer to \"%2\": for %3 seconds it sent little or "
                                "nothing more of it, so it may not have been carried out. The connection is opened again "
                                "and the next commands go on; if this keeps happening, restart the controller.")
                     .arg(address, command)
                     .arg(m_session->timing().reply_ms / 1000);
        break;
    case CommandFailure::notSent:
        advice = QStringLiteral("\"%2\" was not sent: the KV-752 at %1 was not ready for it within %3 seconds. Check that the "
                                "controller is on and reachable; the page keeps trying to connect. Try again once it shows "
                                "the controller's state.")
                     .arg(address, command)
                     .arg(m_session->timing().queue_ms / 1000);
        break;
    case CommandFailure::tooLong:
        advice = QStringLiteral("The KV-752 at %1 answered \"%2\" on and on without finishing, so it may not have been "
                                "carried out. The connection is opened again and the next commands go on; if this keeps "
                                "happening, restart the controller.")
                     .arg(address, command);
        break;
    case CommandFailure::dropped:
        advice = QStringLiteral("The connection to the KV-752 at %1 dropped while \"%2\" waited for its answer, and the command "
                                "got none after it, so it may or may not have been carried out. Check the controller, then "
                                "try again.")
                     .arg(address, command);
        break;
    }
    Q_EMIT commandFailed(advice);
}

QCoro::Task<> Device::refreshSettings(bool scanNetwork)
{
    QPointer<Device> self(this);
    // The forced refresh of the menu reads even while a pause is on.
    if (pollingHeld() && !scanNetwork)
        co_return;
    if (!m_session->isGreeted()) {
        // Nothing piles up behind a controller that is away: the poll asks again next time.
        qInfo().noquote() << QStringLiteral("KV752: not connected; the last state is kept");
        configureSession();
        m_session->connectNow();
        co_return;
    }
    try {
        co_await sendAndWait(kGetStatus);
        if (!self)
            co_return;
        if (scanNetwork) {
            co_await sendAndWait(kSearch);
            if (!self)
                co_return;
        }
        co_await sendAndWait(kGetWallStatus);
        if (!self)
            co_return;
        rebindWallAliases(settings);
        ensureMatrixPresetScenes();
    } catch (const std::exception &error) {
        qInfo().noquote() << QStringLiteral("getAllSettings: ") + QString::fromUtf8(error.what());
    }
}

void Device::processKvyResponse(const QString &command, const QString &reply)
{
    const QString firstLine = reply.section(QRegularExpression(QStringLiteral("[\\r\\n]+")), 0, 0, QString::SectionSkipEmpty);
    qInfo().noquote() << QStringLiteral("processKvyResponse: ") + command + QStringLiteral(" -> ") + firstLine
                             + QStringLiteral(" (%1)").arg(QDateTime::currentMSecsSinceEpoch());
    if (command == kGetStatus) {
        const Json previous = settings;
        Json fragment = parseGetStatusBody(reply);
        preserveUnitEnrichment(previous, fragment);
        for (const auto &[key, value] : fragment.items())
            settings[key] = value;
        rebindWallAliases(settings);
        ensureMatrixPresetScenes();
        completeLogical(QStringLiteral("config get devicejsonstring"));
        completeLogical(QStringLiteral("config get device status"));
        if (fragment.contains("matrix get"))
            for (const char *map : kDeviceRouteMaps)
                completeLogical(QLatin1String(map));
        if (fragment.contains("vw get"))
            completeLogical(QStringLiteral("vw get"));
        else if (!settings.contains("vw get") || settings["vw get"].is_null())
            settings["vw get"] = Json::object();
    } else if (command == kSearch || command == kSearchStatus) {
        mergeSearchIntoSettings(settings, parseSearchBodyWithJson(reply));
        ensureMatrixPresetScenes();
        completeLogical(QStringLiteral("config get devicejsonstring"));
        if (settings.contains("matrix get"))
            for (const char *map : kDeviceRouteMaps)
                completeLogical(QLatin1String(map));
    } else if (command == kGetWallStatus) {
        settings["vw get"] = parseGetWallStatusBody(reply);
        rebindWallAliases(settings);
        completeLogical(QStringLiteral("vw get"));
    } else if (command.startsWith(QLatin1String("KVY GET ENC")) && command.contains(QLatin1String("STATUS"))) {
        static const QRegularExpression idOf(QStringLiteral("ENC\\s+(\\d+)"));
        const auto match = idOf.match(command);
        const QString id = match.hasMatch() ? padUnitId(match.captured(1)) : QString();
        if (const Json detail = parseEncStatusBody(reply, id); !detail.is_null())
            applyUnitEnrichment(settings, detail, Json());
    } else if (command.startsWith(QLatin1String("KVY GET DEC")) && command.contains(QLatin1String("STATUS"))) {
        static const QRegularExpression idOf(QStringLiteral("DEC\\s+(\\d+)"));
        const auto match = idOf.match(command);
        const QString id = match.hasMatch() ? padUnitId(match.captured(1)) : QString();
        const Json detail = parseDecStatusBody(reply, id);
        if (!detail.is_null())
            applyUnitEnrichment(settings, Json(), detail);
        const QString name = detail.is_object() && detail.contains("name") && !detail["name"].is_null()
                                 ? json::memberLooseText(detail, "name")
                                 : QStringLiteral("DEC-") + id;
        const Json routes = parseSwitchRoutesFromStatus(reply, name);
        if (!routes.empty()) {
            for (const char *map : kDeviceRouteMaps) {
                Json merged = settings.contains(map) && settings[map].is_object() ? settings[map] : Json::object();
                for (const auto &[decoderName, encoderName] : routes.items())
                    merged[decoderName] = encoderName;
                settings[map] = merged;
            }
        }
    } else {
        settings[command.toStdString()] = {{"response", reply}};
    }
}

Json Device::findUnitByAlias(const QString &name, bool isInput) const
{
    const char *list = isInput ? "inputs" : "outputs";
    if (!ports.is_object() || !ports.contains(list) || !ports[list].is_array())
        return Json();
    for (const Json &record : ports[list]) {
        if (!record.is_object())
            continue;
        for (const char *key : {"aliasName", "trueName", "encId", "decId"})
            if (record.contains(key) && json::memberLooseText(record, key) == name)
                return record;
    }
    return Json();
}

QString Device::getPreviewUrl(const QString &ip) const
{
    return buildPreviewRtspUrl(ip);
}

avip::Press Device::setEncAudioSource(const QString &source, Json &encoder)
{
    const std::optional<QString> id = resolveUnitId(encoder, true);
    if (!id) {
        qInfo().noquote() << QStringLiteral("KV752: cannot resolve ENC for audio source");
        return avip::Press::notSent;
    }
    const QString value = source.toUpper() == QLatin1String("ANALOG") ? QStringLiteral("ANALOG") : QStringLiteral("HDMI");
    const QString command = buildEncAudio(*id, value);
    qInfo().noquote() << QStringLiteral("KV752: ") + command;
    const avip::Press press = writeCommand(command);
    encoder["audioSource"] = value;
    applyUnitEnrichment(settings, Json{{"encId", *id}, {"audioSource", value}});
    announce(DeviceChange::status);
    return press;
}

bool Device::routeImmediate(const QString &mode, const QString &output, const QString &input)
{
    return m_refresh->routeImmediate(mode, output, input);
}

QCoro::Task<> Device::persistSessionUi()
{
    // A demo sample is not the store's: its state lives as long as the page.
    if (!recordInStore())
        co_return;
    try {
        co_await storeDeviceRecord(*this, false);
    } catch (const std::exception &error) {
        qInfo().noquote() << QStringLiteral("KV752 persistSessionUi: ") + QString::fromUtf8(error.what());
    }
}

QCoro::Task<> Device::forceRefreshFromController()
{
    QPointer<Device> self(this);
    qInfo().noquote() << QStringLiteral("KV752: Force refresh from controller");
    m_refresh->clearAllPauses();
    const Json kept = settings.contains("settings") && settings["settings"].is_object()
                          ? settings["settings"]
                          : Json{{"showPreviews", false}, {"audioRouting", false}};
    settings = {{"settings", kept}};
    ports = emptyPorts();
    co_await refreshSettings(true);
    if (!self)
        co_return;
    ports = parsePorts(settings);
    announce(DeviceChange::routes | DeviceChange::names | DeviceChange::presets | DeviceChange::switches);
    qInfo().noquote() << QStringLiteral("KV752: Force refresh completed");
}

} // namespace kelzo::kv752
