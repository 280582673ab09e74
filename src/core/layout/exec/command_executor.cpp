#include "core/layout/exec/command_executor.h"

#include "core/common/error_text.h"
#include "core/common/signal_latch.h"
#include "core/common/telnet_filter.h"
#include "core/common/udp_sender.h"
#include "core/data/device_data.h"
#include "core/layout/exec/exec_errors.h"
#include "core/layout/exec/remote_key_sender.h"
#include "core/layout/exec/tcp_payload.h"
#include "core/layout/exec/tcp_profile_execution.h"
#include "core/layout/exec/udp_frame.h"
#include "core/layout/exec/wake_on_lan.h"
#include "core/layout/model/layout_json.h"
#include "core/layout/model/variable_manager.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>
#include <QDebug>

namespace kelzo::layout {

struct CommandExecutor::Completion
{
    SignalLatch done;
    CommandResponse response;
    std::exception_ptr error;
};

namespace {

QString optionalNumberText(std::optional<qint64> value)
{
    return value ? QString::number(*value) : QStringLiteral("null");
}

int defaultPortOf(Protocol protocol)
{
    switch (protocol) {
    case Protocol::http:
        return 80;
    case Protocol::udp:
        return 5000;
    default:
        return 23;
    }
}

// An integer parameter: an integer as it is, or text holding a decimal integer.
std::optional<qint64> integerParameter(const Json &parameters, const char *key)
{
    const auto it = parameters.find(key);
    if (it == parameters.end())
        return std::nullopt;
    if (it->is_number_integer())
        return it->get<qint64>();
    if (it->is_string())
        return integerFromText(QString::fromStdString(it->get<std::string>()));
    return std::nullopt;
}

QString parameterAsText(const Json &parameters, const char *key)
{
    const auto it = parameters.find(key);
    if (it == parameters.end() || it->is_null())
        return QString();
    return valueText(*it);
}

} // namespace

CommandExecutor::CommandExecutor(DeviceData *devices, ExecutorSettings settings, QObject *parent)
    : QObject(parent), m_devices(devices), m_settings(std::move(settings)),
      m_tcp(new ConnectionManager(m_settings.pools, this)),
      m_telnet(new TelnetConnectionManager(m_settings.pools, this))
{
}

CommandExecutor::~CommandExecutor()
{
    // Callers still waiting learn that their command will not run.
    const auto closed = std::make_exception_ptr(CommandError(QStringLiteral("The command queue was closed")));
    QList<QueueItem> waiting = std::move(m_queue);
    if (m_blocked)
        waiting.prepend(std::move(*m_blocked));
    for (QueueItem &item : waiting)
        fail(item, closed);
}

void CommandExecutor::complete(QueueItem &item, const CommandResponse &response)
{
    item.completion->response = response;
    item.completion->done.release();
}

void CommandExecutor::fail(QueueItem &item, std::exception_ptr error)
{
    item.completion->error = std::move(error);
    item.completion->done.release();
}

void CommandExecutor::completeBlocked(const QString &response)
{
    completeBlocked(CommandResponse{response, std::nullopt, std::nullopt});
}

void CommandExecutor::completeBlocked(const CommandResponse &response)
{
    if (!m_blocked)
        return;
    const auto item = std::move(m_blocked);
    complete(*item, response);
}

void CommandExecutor::failBlocked(std::exception_ptr error)
{
    if (!m_blocked)
        return;
    const auto item = std::move(m_blocked);
    fail(*item, std::move(error));
}

QCoro::Task<QString> CommandExecutor::queue(LayoutCommand command, std::optional<QString> deviceIp,
                                            std::optional<qint64> devicePort)
{
    const CommandResponse response = co_await queueForResponse(std::move(command), std::move(deviceIp), devicePort);
    co_return response.summary;
}

QCoro::Task<CommandResponse> CommandExecutor::queueForResponse(LayoutCommand command, std::optional<QString> deviceIp,
                                                               std::optional<qint64> devicePort)
{
    if (command.protocol != Protocol::remote && command.protocol != Protocol::wol) {
        const std::optional<QString> target = command.target ? command.target : deviceIp;
        if (!target || target->isEmpty())
            throw CommandError(QStringLiteral("Cannot queue command \"%1\": No target IP specified. Command must have a "
                                              "target or deviceIp must be provided.")
                                   .arg(command.name));
    }
    const auto completion = std::make_shared<Completion>();
    m_queue.append(QueueItem{std::move(command), std::move(deviceIp), devicePort, completion, nullptr});
    processQueue(); // runs on by itself
    if (!completion->done.isReleased())
        co_await qCoro(&completion->done, &SignalLatch::released);
    if (completion->error)
        std::rethrow_exception(completion->error);
    co_return completion->response;
}

int CommandExecutor::pauseAfterMs(const LayoutCommand &command, std::optional<qint64> devicePort)
{
    if (command.protocol == Protocol::remote || command.protocol == Protocol::wol)
        return 0;
    const TcpTransportProfile profile = TcpTransportProfile::fromCommand(command, devicePort);
    const ConnectionStrategy strategy = profile.effectiveStrategy(devicePort);
    if (profile.send.interCommandDelayMs)
        return *profile.send.interCommandDelayMs < 1 ? 0 : int(*profile.send.interCommandDelayMs);
    if ((command.protocol == Protocol::http && strategy == ConnectionStrategy::httpOneshot)
        || strategy == ConnectionStrategy::telnetOneshot)
        return 0;
    if (command.protocol == Protocol::tcp
        && (strategy == ConnectionStrategy::telnetPersistent || strategy == ConnectionStrategy::tcpPersistent))
        return 150;
    return 10;
}

QCoro::Task<> CommandExecutor::processQueue()
{
    if (m_busy || (m_queue.isEmpty() && !m_blocked))
        co_return;
    m_busy = true;
    QPointer<CommandExecutor> self(this);
    try {
        while (!m_queue.isEmpty() || m_blocked) {
            if (m_blocked) {
                const bool settled = co_await reauthAttempt();
                if (!self)
                    co_return;
                if (!settled) {
                    qInfo().noquote() << QStringLiteral("CommandExecutor: Reauth attempt failed, waiting before retry...");
                    co_await QCoro::sleepFor(std::chrono::milliseconds(m_settings.reauthRetryWaitMs));
                    if (!self)
                        co_return;
                }
                continue;
            }
            QueueItem item = m_queue.takeFirst();
            std::exception_ptr failure;
            bool park = false;
            try {
                const CommandResponse response = co_await executeForResponse(item.command, item.deviceIp, item.devicePort);
                if (!self)
                    co_return;
                complete(item, response);
            } catch (const HttpAuthException &e) {
                qInfo().noquote() << QStringLiteral("CommandExecutor: Auth error (%1) for %2:%3")
                                         .arg(e.statusCode)
                                         .arg(e.host)
                                         .arg(e.port);
                failure = std::current_exception();
                park = true;
            } catch (const TcpReauthException &e) {
                qInfo().noquote() << QStringLiteral("CommandExecutor: TCP/telnet error for %1:%2: %3")
                                         .arg(e.host)
                                         .arg(e.port)
                                         .arg(e.reason);
                failure = std::current_exception();
                park = true;
            } catch (...) {
                failure = std::current_exception();
            }
            if (!self)
                co_return;
            const LayoutCommand finished = item.command;
            const auto finishedPort = item.devicePort;
            if (park) {
                item.parkedBecause = failure;
                m_blocked = std::make_unique<QueueItem>(std::move(item));
                co_await reauthAttempt();
                if (!self)
                    co_return;
            } else if (failure) {
                fail(item, failure);
            }
            const int pauseMs = pauseAfterMs(finished, finishedPort);
            if (m_settings.onPause)
                m_settings.onPause(finished, pauseMs);
            if (pauseMs > 0) {
                co_await QCoro::sleepFor(std::chrono::milliseconds(pauseMs));
                if (!self)
                    co_return;
            }
        }
    } catch (const std::exception &e) {
        qInfo().noquote() << QStringLiteral("CommandExecutor: queue worker stopped: ") + errorText(e);
    }
    if (self)
        m_busy = false;
}

QCoro::Task<bool> CommandExecutor::reauthAttempt()
{
    if (m_reauthHandler)
        co_return co_await m_reauthHandler->attempt(*this);
    if (m_blocked)
        failBlocked(m_blocked->parkedBecause);
    co_return true;
}

QCoro::Task<QString> CommandExecutor::execute(LayoutCommand command, std::optional<QString> deviceIp,
                                              std::optional<qint64> devicePort)
{
    const CommandResponse response = co_await executeForResponse(std::move(command), std::move(deviceIp), devicePort);
    co_return response.summary;
}

QCoro::Task<CommandResponse> CommandExecutor::executeForResponse(LayoutCommand command, std::optional<QString> deviceIp,
                                                                 std::optional<qint64> devicePort)
{
    const auto summaryOnly = [](QString summary) { return CommandResponse{std::move(summary), std::nullopt, std::nullopt}; };
    if (command.protocol == Protocol::remote)
        co_return summaryOnly(co_await executeRemote(command));
    if (command.protocol == Protocol::wol)
        co_return summaryOnly(co_await executeWol(command));

    const QString target = command.target ? *command.target : deviceIp.value_or(QString());
    if (target.isEmpty())
        throw CommandError(QStringLiteral("Cannot execute command \"%1\": No target IP specified. Command must have a "
                                          "target or deviceIp must be provided.")
                               .arg(command.name));
    const int port = int(command.port ? *command.port : devicePort.value_or(defaultPortOf(command.protocol)));
    qInfo().noquote() << QStringLiteral("CommandExecutor.execute: command=\"%1\", command.port=%2, devicePort=%3, final port=%4")
                             .arg(command.name, optionalNumberText(command.port), optionalNumberText(devicePort))
                             .arg(port);
    switch (command.protocol) {
    case Protocol::tcp:
        co_return co_await executeTcp(command, target, port);
    case Protocol::udp:
        co_return summaryOnly(co_await executeUdp(command, target, port));
    case Protocol::http:
        if (!m_httpSender)
            throw CommandError(QStringLiteral("HTTP command \"%1\": HTTP sending is not available").arg(command.name));
        co_return co_await m_httpSender->sendForResponse(command, target, port);
    default:
        break;
    }
    throw CommandError(QStringLiteral("Unknown protocol"));
}

QCoro::Task<CommandResponse> CommandExecutor::executeTcp(LayoutCommand command, QString host, int port)
{
    QPointer<CommandExecutor> self(this);
    QString failure;
    try {
        const TcpTransportProfile profile = TcpTransportProfile::fromCommand(command, port);
        const TcpSendResult result = co_await executeTcpProfile(profile, host, port, command, {*m_tcp, *m_telnet});
        if (!self)
            throw CommandError(QStringLiteral("The command queue was closed"));
        if (!result.success)
            throw CommandError(result.error.value_or(QStringLiteral("TCP command failed")));
        co_await applyTcpResponseCapture(profile, host, port);
        co_return CommandResponse{result.buildSuccessMessage(), std::nullopt, result.responseExcerpt};
    } catch (const TcpReauthException &) {
        throw;
    } catch (const std::exception &e) {
        failure = QStringLiteral("TCP command failed: ") + errorText(e);
    }
    throw CommandError(failure);
}

QCoro::Task<> CommandExecutor::applyTcpResponseCapture(const TcpTransportProfile &profile, QString host, int port)
{
    const QString variableId = profile.response.captureVariableId.value_or(QString());
    if (variableId.isEmpty() || !m_liveVariables)
        co_return;
    QPointer<CommandExecutor> self(this);
    if (profile.response.waitAfterSendMs > 0) {
        co_await QCoro::sleepFor(std::chrono::milliseconds(profile.response.waitAfterSendMs));
        if (!self || !m_liveVariables)
            co_return;
    }
    const ConnectionPool &pool = isTelnetStrategy(profile.effectiveStrategy(port))
                                     ? static_cast<const ConnectionPool &>(*m_telnet)
                                     : static_cast<const ConnectionPool &>(*m_tcp);
    QString text = pool.peekResponseBuffer(host, port);
    if (profile.ready.stripAnsi)
        text = stripAnsiEscapes(text);
    if (const auto value = applyTcpCapture(text, profile.response.capturePattern))
        m_liveVariables->setVariableValue(variableId, Json(*value));
}

QCoro::Task<QString> CommandExecutor::executeUdp(LayoutCommand command, QString host, int port)
{
    QString failure;
    try {
        QByteArray bytes;
        if (command.payloadFormat == PayloadFormat::string) {
            const QString text = command.payloadString ? *command.payloadString : LayoutCommand::hexToString(command.payload);
            bytes = text.toUtf8();
            if (command.appendCrlf.value_or(false))
                bytes = maybeAppendCrlf(bytes);
        } else {
            bytes = LayoutCommand::hexStringToBytes(command.payload);
        }
        const QByteArray datagram = applyUdpFrame(bytes, command.udpFrame);
        co_await sendUDP(quint16(port), datagram, host);
        co_return QStringLiteral("UDP command sent: %1 bytes to %2:%3").arg(datagram.size()).arg(host).arg(port);
    } catch (const std::exception &e) {
        failure = QStringLiteral("UDP command failed: ") + errorText(e);
    }
    throw CommandError(failure);
}

QCoro::Task<QString> CommandExecutor::executeWol(LayoutCommand command)
{
    const auto mac = command.wolMac();
    if (!mac || !parseWakeOnLanMac(*mac))
        throw CommandError(QStringLiteral("WoL command \"%1\": missing or invalid MAC (set parameters.mac, e.g. "
                                          "AA:BB:CC:DD:EE:FF)")
                               .arg(command.name));
    const WakeOnLanResult result =
        co_await wakeOnLan(*mac, command.target.value_or(QString()), int(command.port.value_or(9)),
                           command.wolBindAddress().value_or(QString()), command.wolSubnetPrefix());
    if (!result.sent)
        throw CommandError(QStringLiteral("WoL command \"%1\": %2").arg(command.name, result.summaryLine()));
    co_return result.summaryLine();
}

QCoro::Task<QString> CommandExecutor::executeRemote(LayoutCommand command)
{
    const Json parameters = command.parameters && command.parameters->is_object() ? *command.parameters : Json::object();
    const auto key = parseRemoteKey(parameterAsText(parameters, "remoteKey"));
    if (!key)
        throw CommandError(QStringLiteral("Remote command \"%1\": missing or invalid remoteKey").arg(command.name));
    const RemoteScope scope =
        parameterAsText(parameters, "scope") == QLatin1String("all") ? RemoteScope::all : RemoteScope::one;
    const auto memberId = integerParameter(parameters, "memberId");
    auto hubId = integerParameter(parameters, "hubId");

    const auto findRecord = [this](qint64 id) -> std::optional<DeviceItem> {
        if (!m_devices)
            return std::nullopt;
        for (const DeviceItem &record : std::as_const(m_devices->allDevices))
            if (record.id.isSet() && record.id.get() == id)
                return record;
        return std::nullopt;
    };
    if (!hubId && m_liveDeviceId) {
        if (const auto layoutDevice = findRecord(*m_liveDeviceId))
            hubId = readLayoutRemoteHubId(*layoutDevice);
    }
    if (!hubId)
        throw CommandError(QStringLiteral("Remote command \"%1\": no hubId (set layout Remote Hub or parameters.hubId)")
                               .arg(command.name));
    const auto hub = findRecord(*hubId);
    if (!hub || !isRemoteHub(*hub))
        throw CommandError(QStringLiteral("Remote command \"%1\": hub %2 not found").arg(command.name).arg(*hubId));
    if (!m_remoteSender)
        throw CommandError(QStringLiteral("Remote command \"%1\": remote keys cannot be sent yet (no remote hub service)")
                               .arg(command.name));

    const RemoteSendAggregateResult result = co_await m_remoteSender->sendToHub(*hub, *key, memberId, scope);
    if (result.allOk())
        co_return result.summaryLine();
    QString message = result.summaryLine();
    QStringList failures;
    for (const RemoteMemberResult &member : result.results)
        if (!member.ok && !member.skipped)
            failures << member.label + QStringLiteral(": ") + member.error;
    if (!failures.isEmpty())
        message += QStringLiteral(" — ") + failures.join(QStringLiteral("; "));
    throw CommandError(message);
}

Json CommandExecutor::liveVariableValue(const QString &variableId) const
{
    return m_liveVariables ? m_liveVariables->getVariableValue(variableId) : Json();
}

bool CommandExecutor::setLiveVariableValue(const QString &variableId, const Json &value)
{
    if (!m_liveVariables || !m_liveVariables->getVariable(variableId))
        return false;
    m_liveVariables->setVariableValue(variableId, value);
    return true;
}

} // namespace kelzo::layout
