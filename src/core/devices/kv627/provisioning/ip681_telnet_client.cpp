#include "core/devices/kv627/provisioning/ip681_telnet_client.h"

#include "core/devices/kv627/provisioning/ip681_response_parser.h"
#include "core/devices/kv627/telnet_exchange.h"
#include "platform/kelzo_exception.h"

#include <QCoro/QCoroTimer>
#include <QDeadlineTimer>

namespace kelzo::kv627 {

namespace {

using State = Ip681TelnetClient::State;
using Parser = Ip681ResponseParser;
using std::chrono::milliseconds;

QCoro::Task<std::optional<QString>> oneShot(std::shared_ptr<State> state, QString host, QString command,
                                            std::optional<milliseconds> wait)
{
    const Ip681TelnetClientSettings &s = state->settings;
    std::optional<QString> reply;
    try {
        if (state->pacer)
            co_await state->pacer->beforeConnect(host);
        TelnetExchangeOptions options;
        options.connectTimeout = s.connectTimeout;
        options.replyTimeout = wait.value_or(s.commandWait);
        options.quiet = std::min(s.oneShotQuiet, options.replyTimeout);
        options.label = QStringLiteral("Ip681");
        const TelnetExchangeResult result = co_await telnetExchange(host, s.port, telnetLine(command), options);
        if (result.end != TelnetExchangeResult::End::streamError && !result.received.isEmpty())
            reply = result.received;
    } catch (const KelzoException &) {
        reply.reset();
    }
    co_await QCoro::sleepFor(s.closePause);
    co_return reply;
}

// Runs on the held session when it is this host's, else one-shot (where the delay is not used).
QCoro::Task<std::optional<QString>> provisioningSend(std::shared_ptr<State> state, QString host, QString command,
                                                     bool sessionDelayBefore, milliseconds wait)
{
    if (std::shared_ptr<Ip681TelnetSession> held = state->provisionSession; held && held->host() == host)
        co_return co_await held->command(command, sessionDelayBefore, wait);
    co_return co_await oneShot(state, host, command, wait);
}

struct ReadReplies
{
    std::optional<QString> first;
    std::optional<QString> second;
};

// One session for one or two reads; closed (and the pause kept) also when a read failed.
QCoro::Task<ReadReplies> readSession(std::shared_ptr<State> state, QString host, QString first, QString second)
{
    Ip681TelnetSession session(host, state->sessionTimes(), state->pacer);
    ReadReplies replies;
    try {
        co_await session.open();
        replies.first = co_await session.command(first);
        if (replies.first && !second.isEmpty())
            replies.second = co_await session.command(second, true);
    } catch (const KelzoException &) {
        replies = {};
    }
    co_await session.close();
    co_await QCoro::sleepFor(state->settings.closePause);
    co_return replies;
}

QCoro::Task<std::optional<Ip681NetworkSettings>> readNetwork(std::shared_ptr<State> state, QString host)
{
    const ReadReplies replies = co_await readSession(state, host, QStringLiteral("get_static_ip"), QStringLiteral("get_mac_address"));
    if (!replies.first || !replies.second)
        co_return std::nullopt;
    co_return Parser::parseNetworkSettings(*replies.first, *replies.second);
}

QCoro::Task<std::optional<Ip681StaticPeek>> peek(std::shared_ptr<State> state, QString host)
{
    const ReadReplies replies = co_await readSession(state, host, QStringLiteral("get_static_ip"), QString());
    if (!replies.first)
        co_return std::nullopt;
    const auto ip = Parser::parseIp(*replies.first);
    const auto netmask = Parser::parseNetmask(*replies.first);
    const auto gateway = Parser::parseGateway(*replies.first);
    if (!ip || !netmask || !gateway)
        co_return std::nullopt;
    co_return Ip681StaticPeek{*ip, *netmask, *gateway};
}

QCoro::Task<std::optional<Ip681NetworkSettings>> peekAsSettings(std::shared_ptr<State> state, QString host, bool wanted)
{
    if (!wanted)
        co_return std::nullopt;
    const std::optional<Ip681StaticPeek> found = co_await peek(state, host);
    if (!found)
        co_return std::nullopt;
    co_return Ip681NetworkSettings{found->ip, found->netmask, QString()};
}

} // namespace

Ip681TelnetClientSettings Ip681TelnetClientSettings::benchPoll()
{
    Ip681TelnetClientSettings s;
    s.connectTimeout = milliseconds(3000);
    s.connectSettle = milliseconds(400);
    return s;
}

Ip681SessionTimes Ip681TelnetClient::State::sessionTimes() const
{
    return Ip681SessionTimes{settings.port, settings.connectTimeout, settings.connectSettle, settings.commandWait, settings.commandGap};
}

Ip681TelnetClient::Ip681TelnetClient(std::shared_ptr<Ip681TelnetPacer> pacer, Ip681TelnetClientSettings settings)
    : m_state(std::make_shared<State>(State{settings, std::move(pacer), nullptr}))
{
}

Ip681TelnetClient Ip681TelnetClient::forBenchPoll(std::shared_ptr<Ip681TelnetPacer> pacer)
{
    return Ip681TelnetClient(std::move(pacer), Ip681TelnetClientSettings::benchPoll());
}

QCoro::Task<std::optional<QString>> Ip681TelnetClient::sendCommand(QString host, QString command, std::optional<milliseconds> wait)
{
    return oneShot(m_state, std::move(host), std::move(command), wait);
}

QCoro::Task<std::optional<Ip681NetworkSettings>> Ip681TelnetClient::readNetworkSettings(QString host)
{
    return readNetwork(m_state, std::move(host));
}

QCoro::Task<std::optional<Ip681StaticPeek>> Ip681TelnetClient::peekStaticConfig(QString host)
{
    return peek(m_state, std::move(host));
}

QCoro::Task<std::optional<QString>> Ip681TelnetClient::readMacAddress(QString host)
{
    const std::optional<QString> reply = co_await oneShot(m_state, host, QStringLiteral("get_mac_address"), std::nullopt);
    co_return reply ? Parser::parseMac(*reply) : std::nullopt;
}

QCoro::Task<std::optional<int>> Ip681TelnetClient::readGroupId(QString host)
{
    const std::optional<QString> reply = co_await oneShot(m_state, host, QStringLiteral("get_group_id"), std::nullopt);
    co_return reply ? Parser::parseGroupId(*reply) : std::nullopt;
}

QCoro::Task<Ip681FactoryProbeResult> Ip681TelnetClient::probeFactoryEndpointsLight(QString decoderAddress, QString encoderAddress,
                                                                                  bool probeDecoder, bool probeEncoder)
{
    // The bench's own times, whatever client is asked.
    auto bench = std::make_shared<State>(State{Ip681TelnetClientSettings::benchPoll(), m_state->pacer, nullptr});
    // Both start here and run side by side.
    QCoro::Task<std::optional<Ip681NetworkSettings>> encoder = peekAsSettings(bench, encoderAddress, probeEncoder);
    QCoro::Task<std::optional<Ip681NetworkSettings>> decoder = peekAsSettings(bench, decoderAddress, probeDecoder);
    Ip681FactoryProbeResult result;
    result.encoder = co_await encoder;
    result.decoder = co_await decoder;
    result.encoderReachable = result.encoder.has_value();
    result.decoderReachable = result.decoder.has_value();
    co_return result;
}

QCoro::Task<> Ip681TelnetClient::beginProvisionSession(QString host)
{
    std::shared_ptr<State> state = m_state;
    if (std::shared_ptr<Ip681TelnetSession> earlier = std::exchange(state->provisionSession, nullptr)) {
        co_await earlier->close();
        co_await QCoro::sleepFor(state->settings.closePause);
    }
    auto session = std::make_shared<Ip681TelnetSession>(host, state->sessionTimes(), state->pacer);
    state->provisionSession = session;
    co_await session->open();
}

QCoro::Task<> Ip681TelnetClient::endProvisionSession()
{
    std::shared_ptr<State> state = m_state;
    if (std::shared_ptr<Ip681TelnetSession> held = std::exchange(state->provisionSession, nullptr)) {
        co_await held->close();
        co_await QCoro::sleepFor(state->settings.closePause);
    }
}

bool Ip681TelnetClient::holdsSessionFor(const QString &host) const
{
    return m_state->provisionSession && m_state->provisionSession->host() == host;
}

QCoro::Task<bool> Ip681TelnetClient::setGroupId(QString host, int groupId)
{
    std::shared_ptr<State> state = m_state;
    const milliseconds wait = state->settings.commandWait;
    const std::optional<QString> reply = co_await provisioningSend(state, host, QStringLiteral("set_group_id %1").arg(groupId), true, wait);
    if (!reply)
        co_return false;
    // Units answer (or at least echo) whatever they did; only a read-back shows the id took.
    const std::optional<QString> readBack = co_await provisioningSend(state, host, QStringLiteral("get_group_id"), true, wait);
    co_return readBack && Parser::parseGroupId(*readBack) == groupId;
}

QCoro::Task<bool> Ip681TelnetClient::setDhcpOff(QString host)
{
    const std::optional<QString> reply = co_await provisioningSend(m_state, host, QStringLiteral("set_dhcp off"), true,
                                                                   m_state->settings.commandWait);
    co_return Parser::isOkResponse(reply);
}

QCoro::Task<bool> Ip681TelnetClient::applyStaticIp(QString host, QString newAddress)
{
    const QString command = Parser::formatSetStaticIpCommand(Parser::defaultGatewayFor(newAddress), newAddress);
    const std::optional<QString> reply = co_await provisioningSend(m_state, host, command, false, milliseconds(1800));
    co_return Parser::isOkResponse(reply);
}

QCoro::Task<bool> Ip681TelnetClient::reboot(QString host)
{
    const QString command = QStringLiteral("reboot");
    const std::optional<QString> reply = co_await provisioningSend(m_state, host, command, true, m_state->settings.commandWait);
    // The echo alone already says "reboot".
    co_return reply && Parser::isRebootAcknowledged(Parser::withoutEcho(*reply, command));
}

QCoro::Task<std::optional<Ip681NetworkSettings>> Ip681TelnetClient::pollNetworkSettingsAfterApply(QString newAddress)
{
    std::shared_ptr<State> state = m_state;
    const Ip681TelnetClientSettings s = state->settings;
    const QDeadlineTimer deadline(s.applyPollTimeout);
    co_await QCoro::sleepFor(s.applyPollDelay);
    while (!deadline.hasExpired()) {
        const std::optional<Ip681NetworkSettings> found = co_await readNetwork(state, newAddress);
        if (found && found->ip == newAddress)
            co_return found;
        co_await QCoro::sleepFor(s.applyPollInterval);
    }
    co_return std::nullopt;
}

} // namespace kelzo::kv627
