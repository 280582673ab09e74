/*
 * Keeps one controller's telnet session, polls it and builds the port model from the replies.
 * getAllSettings() writes the requests one by one, arriving frames go through processResponse()
 * into settings under their kind, and parsePorts() turns settings into ports. Each line written
 * advances m_wireStep. Requests, answers and held routes are stamped with that count, which tells
 * a reply asked for before a route from one asked for after it. Waiting functions are coroutines,
 * so the device may be gone when they resume.
 */
#include "core/devices/kv670/device.h"
#include "core/devices/kinds/avip_controller/session_greeting.h"

#include "core/common/line_session.h"
#include "core/devices/framework/device_endpoint.h"
#include "core/devices/kv670/demo_maps.h"
#include "core/devices/kv670/family.h"
#include "core/devices/kv670/kv670_framer.h"
#include "core/devices/kv670/parser.h"
#include "core/devices/kv670/refresh_system.h"

#include <QCoro/QCoroSignal>
#include <QDateTime>
#include <QDebug>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <utility>

namespace kelzo::kv670 {

namespace {

// These texts equal the poll commands, so one text serves as the key for the request, the answer
// and the held route.
const QStringList &routeReplyKinds()
{
    static const QStringList kinds{QStringLiteral("matrix get"), QStringLiteral("matrix video get"), QStringLiteral("matrix audio get")};
    return kinds;
}

Json defaultViewSettings()
{
    return {{"showUngrouped", true}, {"lastViewed", "routing"}, {"selectedGroup", 1}, {"showPreviews", false}};
}

} // namespace

Device::Device(const FamilyServices &services)
    : DeviceObject(services), m_family(services),
      m_session(new LineSession(std::make_unique<KV670Framer>(), QStringLiteral("KV670: "), this)),
      m_refresh(std::make_unique<RefreshSystem>(*this))
{
    pauseTimer = false;
    // The view settings sit under "settings" beside the controller's replies, which are filed
    // under their own kinds in the same object.
    settings = {{"settings", defaultViewSettings()}};
    ports = emptyPortModel();
    ports["groups"].push_back({{"name", "ungrouped"}, {"sequence", 1}});
    // Fills the keys "1" to "4"; the first entry is val 1, name "mode1" and an empty data object.
    for (int n = 1; n <= 4; ++n)
        modes[std::to_string(n)] = {{"val", n}, {"name", "mode" + std::to_string(n)}, {"data", Json::object()}};
    // Replies are not matched to requests by the session; processResponse() tells them apart by
    // the kind parsed from the frame.
    m_session->setPairing(LineSession::Pairing::unpaired);
    // A session the controller closed is opened again at once; a failed
    // attempt, or one that gives no banner, waits 5 s.
    m_session->setTiming({.connect_ms = 5000, .reconnect_ms = 5000, .greetingQuiet_ms = 1000, .redial_ms = 0, .greeting_ms = 5000});
    m_session->setSocketMaker([this](QObject *parent) { return transport().lineSocket(parent); });
    connect(m_session, &LineSession::greeted, this, [this] { setReach(DeviceReach::reachable); });
    connect(m_session, &LineSession::dropped, this, &Device::followDrop);
    connect(m_session, &LineSession::received, this, [this](const QString &frame) {
        // Counted before parsing, so even a frame that cannot be read shows that the controller
        // answers.
        ++m_framesReceived;
        setReach(DeviceReach::reachable);
        try {
            processResponse(frame);
        } catch (const std::exception &error) {
            qInfo().noquote() << QStringLiteral("KV670: a reply could not be filed: ") + QString::fromUtf8(error.what());
        }
    });
}

// Defined where refresh_system.h is included, because deleting the RefreshSystem needs its
// complete type.
Device::~Device() = default;

Json Device::userLockableMap() const
{
    const auto entry = [](const char *name) { return Json{{"name", name}, {"enabled", false}, {"parent", "general"}}; };
    return {{"general",
             {{"showUngrouped", entry("Show Ungrouped")},
              {"showPreviews", entry("Show Previews")},
              {"cecAll", entry("CEC All")},
              {"nativeInputAnalogVolume", entry("Native Input Analog Volume")},
              {"nativeOutputAnalogVolume", entry("Native Output Analog Volume")},
              {"cecOutput", entry("CEC Output")},
              {"groupTxRouting", entry("Group TX Routing")}}}};
}

QString Device::address() const
{
    return item.ipaddr.isSet() ? item.ipaddr.get() : QString();
}

// Called for each received frame, so an unchanged state returns early and sends no signal. A new
// problem text alone does count as a change.
void Device::setReach(DeviceReach reach, const QString &problem)
{
    if (reach == m_reach && problem == m_reachProblem)
        return;
    m_reach = reach;
    m_reachProblem = problem;
    Q_EMIT reachChanged(reach);
}

void Device::followDrop(const QString &why, bool hadGreeted)
{
    // A session that worked is dialled again at once; only an attempt that failed is news.
    if (hadGreeted || !m_session->reconnectEnabled())
        return;
    setReach(DeviceReach::unreachable,
             QStringLiteral("The KV-670 at %1 does not answer on its telnet port (%2). Check that it is switched on and connected "
                            "to this network; the page keeps trying every 5 seconds.")
                 .arg(address(), why));
}

bool Device::configureSession()
{
    const QString address = this->address();
    const std::optional<DeviceEndpoint> endpoint = DeviceEndpoint::parse(address);
    if (!endpoint || !transport().reachesIpv4(address)) {
        // Clears the target, so the session does not go on dialling an address set earlier.
        m_session->setTarget(QString(), 0);
        return false;
    }
    // A port of 0 counts as none given and falls back to the telnet port.
    m_session->setTarget(endpoint->host, endpoint->port ? endpoint->port : kTelnetPort);
    return true;
}

QCoro::Task<ConnResult> Device::login(DeviceItem record)
{
    // The record must be stored first, because configureSession() reads the address from item.
    item = record;
    loginFailure.clear();
    return avip::loginOnSession(*this, m_session,
                                {configureSession(), QStringLiteral("completer timed out"),
                                 QStringLiteral("The KV-670 at %1 did not send its banner on its telnet port within 5 seconds. Check the "
                                                "address and that the controller is on and reachable, then log in again."),
                                 QStringLiteral("The KV-670 at %1")});
}

void Device::logout()
{
    m_session->close();
}

QCoro::Task<> Device::getAllSettings()
{
    // Turns null if the device is deleted during a wait; it is tested after each co_await before a
    // member is touched.
    QPointer<Device> self(this);
    if (pollingHeld())
        co_return;
    // configureSession() comes last in the test, so the target is set again, from the current
    // address, only when a dial is about to follow.
    if (!m_session->isConnected() && m_session->reconnectEnabled() && configureSession())
        m_session->connectNow();
    QStringList commands = Commands::routePolls();
    for (const QString &dump : Commands::dumpPolls())
        if (!settings.contains(dump.toStdString()))
            commands << dump;
    // Spreads a cycle over about 3 seconds: 3000 / 7 = 428 ms while all three dumps are missing,
    // 750 ms with the four route polls alone. The route polls are always in the list, so the
    // divisor is not zero.
    const auto gap = std::chrono::milliseconds(3000 / commands.size());
    const quint64 framesAtStart = m_framesReceived;
    bool sentAny = false;
    for (const QString &command : std::as_const(commands)) {
        // A request waits for the banner rather than for the connection, so
        // it never goes out closer than the gap to the next one.
        if (!m_session->isGreeted()) {
            co_await m_session->waitGreeted(int(gap.count()));
            if (!self)
                co_return;
            if (!m_session->isGreeted()) {
                qInfo().noquote() << QStringLiteral("KV670: not connected, not sent: ") + command;
                // Skips the pause below, as the wait for the banner has already taken up to one
                // gap.
                continue;
            }
        }
        if (write(Commands::pollLine(command))) {
            // write() has just advanced m_wireStep, so this is the request's own step.
            m_requestedAt.insert(command, m_wireStep);
            sentAny = true;
        }
        // A coarse timer may fire early; the controller needs the whole gap.
        QTimer pause;
        pause.setSingleShot(true);
        pause.setTimerType(Qt::PreciseTimer);
        pause.start(gap);
        // The pause follows the last request too, which gives its reply time to arrive before the
        // frames are counted.
        co_await qCoro(&pause, &QTimer::timeout);
        if (!self)
            co_return;
    }
    // One frame of whatever kind during the cycle is enough to count as alive. If nothing was
    // sent, silence proves nothing and the reach stays as it is.
    if (sentAny && m_framesReceived == framesAtStart)
        setReach(DeviceReach::unreachable,
                 QStringLiteral("The KV-670 at %1 is connected but answered none of the last poll's requests. Check that the "
                                "controller is working, and restart it if it stays silent; the page keeps asking.")
                     .arg(address()));
}

Json Device::parsePorts(const Json &replies)
{
    // A route is no longer held once a reply asked for after it came.
    QSet<QString> released;
    for (auto it = m_heldRoutes.begin(); it != m_heldRoutes.end();) {
        // Compares the step of the answered request with that of the route. For a route held at
        // step 11, a reply to a request of step 10 keeps the hold even if it arrives later, and a
        // reply to one of step 15 ends it. A kind not yet answered counts as 0.
        if (m_answeredAt.value(it.key().first, 0) <= it.value()) {
            ++it;
            continue;
        }
        released.insert(it.key().second);
        it = m_heldRoutes.erase(it);
    }
    // A matrix route holds three kinds, and their replies come one at a time. An output with a
    // kind still held is taken out again, so it is confirmed once the last of them is released.
    for (auto it = m_heldRoutes.cbegin(); it != m_heldRoutes.cend(); ++it)
        released.remove(it.key().second);
    for (const QString &alias : std::as_const(released))
        m_refresh->confirmRouting(alias);
    // Runs after the release above, so the model takes the controller's value for routes that are
    // no longer held.
    ports = parsePortModel(ports, replies, [this](const QString &kind, const QString &rx) { return routeHeld(kind, rx); });
    return ports;
}

bool Device::routeHeld(const QString &kind, const QString &rx) const
{
    const auto it = m_heldRoutes.constFind({kind, rx});
    return it != m_heldRoutes.constEnd() && m_answeredAt.value(kind, 0) < it.value();
}

// Files the hold under the output's alias, so a route sent with the true name shares its entry
// with one sent by alias. An output that is not in the model keeps the name given. A second route
// to the same output replaces the step, so replies asked for between the two do not release it.
void Device::holdRoute(const QString &mode, const QString &rx)
{
    QString alias = rx;
    if (ports.is_object() && ports.contains("outputs")) {
        const Json *output = entryNamed(ports["outputs"], "aliasName", rx);
        if (!output)
            output = entryNamed(ports["outputs"], "trueName", rx);
        if (output && !jsonText(*output, "aliasName").isEmpty())
            alias = jsonText(*output, "aliasName");
    }
    // What each mode changed: "matrix" all three, "video" the matrix and the video, "audio" the audio.
    for (const QString &kind : routeReplyKinds())
        if (mode == QLatin1String("matrix") || (mode == QLatin1String("video") && kind != QLatin1String("matrix audio get"))
            || (mode == QLatin1String("audio") && kind == QLatin1String("matrix audio get")))
            m_heldRoutes.insert({kind, alias}, m_wireStep);
    m_refresh->holdRoute(alias);
}

void Device::processResponse(const QString &frame)
{
    // A frame that comes while polling is held is dropped whole: neither settings nor m_answeredAt
    // changes, so it releases no route.
    if (pollingHeld()) {
        qInfo().noquote() << QStringLiteral("processResponse skipped due to pauseTimer being true");
        return;
    }
    qInfo().noquote() << QStringLiteral("processResponse: ") + frame.section(QLatin1Char('\n'), 0, 0).trimmed()
                             + QStringLiteral(" (%1)").arg(QDateTime::currentMSecsSinceEpoch());
    ParsedReply reply;
    // A frame that cannot be parsed leaves the earlier reply of its kind in place.
    try {
        reply = parseReply(frame);
    } catch (const std::exception &error) {
        qInfo().noquote() << QStringLiteral("KV670: a reply was dropped: ") + QString::fromUtf8(error.what());
        return;
    }
    settings[reply.kind.toStdString()] = std::move(reply.value);
    // Stores when the reply was asked for, not when it came, since a reply may arrive after a
    // route it does not yet know of.
    if (routeReplyKinds().contains(reply.kind))
        m_answeredAt.insert(reply.kind, m_requestedAt.value(reply.kind, 0));
    // Sent last, so a listener finds the new value in settings. A heartbeat is filed without a
    // signal.
    if (reply.kind != kHeartbeat)
        Q_EMIT replyProcessed(reply.kind);
}

// An open connection is not enough; the banner must have come.
bool Device::canSend() const
{
    return m_session->isGreeted();
}

// Polls and user commands share this path, so m_wireStep puts both in one order. A line the
// session does not take leaves the count alone.
bool Device::write(const QString &text)
{
    if (!m_session->send(text))
        return false;
    ++m_wireStep;
    return true;
}

void Device::adviseNotSent()
{
    Q_EMIT notSent(QStringLiteral("Not sent: the KV-670 at %1 is not connected, so the change was not made. The page "
                                  "reconnects by itself; try again once it shows the controller's state.")
                       .arg(address()));
}

// A refused command is just logged, while a missing connection is also reported through notSent.
// Both return false with nothing written.
bool Device::send(const CommandLine &command)
{
    if (!command.isBuilt()) {
        qInfo().noquote() << QStringLiteral("KV670: ") + command.refusal;
        return false;
    }
    if (!canSend()) {
        qInfo().noquote() << QStringLiteral("KV670: not connected, not sent: ") + command.text.trimmed();
        adviseNotSent();
        return false;
    }
    return write(command.text);
}

void Device::routeImmediate(const QString &mode, const QString &rx, const QString &tx)
{
    // On false nothing is held, so the next replies go on setting this output's source.
    if (m_refresh->routeImmediate(mode, rx, tx))
        holdRoute(mode, rx);
}

QCoro::Task<> Device::pullNow()
{
    QPointer<Device> self(this);
    co_await getAllSettings();
    if (!self)
        co_return;
    // Parsed once the whole cycle is over, so the model is built from all the replies that came in
    // it.
    parsePorts(settings);
    announce(DeviceChange::status);
}

QCoro::Task<> Device::forceRefreshFromController()
{
    QPointer<Device> self(this);
    qInfo().noquote() << QStringLiteral("KV670: Force refresh from controller - clearing all cached data");
    Json kept = Json::object();
    if (settings.contains("settings"))
        kept["settings"] = settings["settings"];
    // Emptying the settings also removes the dump replies, which makes getAllSettings() ask for
    // all seven commands again. The view settings are carried over because no poll brings them
    // back.
    settings = std::move(kept);
    // The model stays until the new one is read, so a page closed meanwhile keeps what it had.
    co_await getAllSettings();
    if (!self)
        co_return;
    // parsePorts() starts from an empty model here, so nothing of the former one is merged in. The
    // former model is kept aside because the show flags belong to the application, and they are
    // put back once the new entries exist.
    const Json shown = std::exchange(ports, emptyPortModel());
    ports = parsePorts(settings);
    keepShowFlags(shown, ports);
    announce(DeviceChange::routes | DeviceChange::names | DeviceChange::presets | DeviceChange::switches);
    qInfo().noquote() << QStringLiteral("KV670: Force refresh completed - UI should now show fresh controller data");
}

} // namespace kelzo::kv670
