#include "core/layout/exec/reauth_handler.h"

#include "core/common/detach.h"
#include "core/common/error_text.h"
#include "core/common/signal_latch.h"
#include "core/layout/exec/exec_errors.h"
#include "core/layout/exec/http/http_connection_manager.h"

#include <QDebug>
#include <QPointer>
#include <QTimer>

namespace kelzo::layout {

namespace {

void reauthLog(const QString &line)
{
    qInfo().noquote() << QStringLiteral("CommandExecutor: ") + line;
}

QString reauthBoolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// What one login run shares with the commands it sends and with the attempt
// that waits for it; the commands are refused once the attempt has ended.
struct ReauthLoginRun
{
    SignalLatch done;
    bool open = true;
    bool ok = false;
    std::optional<QString> error;
};

QCoro::Task<CommandResponse> reauthSendDirect(std::shared_ptr<ReauthLoginRun> run, QPointer<CommandExecutor> executor,
                                              LayoutCommand command, std::optional<QString> deviceIp,
                                              std::optional<qint64> devicePort, CommandContext context)
{
    if (!run->open || !executor)
        throw CommandError(QStringLiteral("The re-authentication attempt has ended"));
    if (context.callerHasGone())
        throw CommandError(QStringLiteral("Whoever asked for the refused command has gone"));
    co_return co_await executor->executeForResponse(std::move(command), std::move(deviceIp), devicePort,
                                                    std::move(context));
}

QCoro::Task<> reauthWatchLogin(QCoro::Task<bool> login, std::shared_ptr<ReauthLoginRun> run)
{
    try {
        const bool ok = co_await std::move(login);
        if (run->open)
            run->ok = ok;
    } catch (const std::exception &e) {
        if (run->open)
            run->error = errorText(e);
    }
    run->done.release();
}

} // namespace

BlockedCommandReauth::BlockedCommandReauth(HttpConnectionManager *http, ReauthSettings settings)
    : m_http(http), m_settings(settings)
{
}

QCoro::Task<bool> BlockedCommandReauth::runLogin(CommandExecutor &executor, bool isCommand, QString id, QString host,
                                                  int port)
{
    auto run = std::make_shared<ReauthLoginRun>();
    QPointer<CommandExecutor> self(&executor);
    // The login is the parked command's own layout's, and its commands run
    // for that same layout.
    const CommandContext context = executor.blockedItem() ? executor.blockedItem()->context : CommandContext{};
    const std::shared_ptr<const ReauthRunners> runners = context.reauth;
    DirectCommandSender send = [run, self, context](LayoutCommand command, std::optional<QString> deviceIp,
                                                    std::optional<qint64> devicePort) {
        return reauthSendDirect(run, self, std::move(command), std::move(deviceIp), devicePort, context);
    };
    QCoro::Task<bool> login = isCommand ? runners->command(id, host, port, send)
                                        : runners->macro(executor, host, port, id, send);
    detach(reauthWatchLogin(std::move(login), run), QStringLiteral("The log-in of a blocked command"));
    if (!run->done.isReleased()) {
        QTimer limit;
        limit.setSingleShot(true);
        bool timedOut = false;
        QObject::connect(&limit, &QTimer::timeout, &run->done, [&timedOut, run] {
            timedOut = true;
            run->done.release();
        });
        limit.start(m_settings.attemptTimeoutMs);
        co_await qCoro(&run->done, &SignalLatch::released);
        if (timedOut) {
            run->open = false;
            throw CommandError(QStringLiteral("no result within %1 ms").arg(m_settings.attemptTimeoutMs));
        }
    }
    run->open = false;
    if (run->error)
        throw CommandError(*run->error);
    co_return run->ok;
}

void BlockedCommandReauth::settle(CommandExecutor &executor, const QPointer<CommandExecutor> &self,
                                  std::exception_ptr error, const CommandResponse *response)
{
    m_attempts = 0;
    if (!self)
        return;
    if (response)
        executor.completeBlocked(*response);
    else
        executor.failBlocked(std::move(error));
}

void BlockedCommandReauth::clearParkedBuffer(CommandExecutor &executor, const QPointer<CommandExecutor> &self,
                                             const ParkedReauth &parked)
{
    if (!self)
        return;
    const int bufferPort = int(parked.command.port ? *parked.command.port : parked.devicePort.value_or(23));
    if (parked.command.connectionStrategy == ConnectionStrategy::telnetPersistent)
        executor.telnetConnections().clearResponseBuffer(parked.target, bufferPort);
    else
        executor.tcpConnections().clearResponseBuffer(parked.target, bufferPort);
}

QCoro::Task<bool> BlockedCommandReauth::loginWithCommand(CommandExecutor &executor, const ParkedReauth &parked,
                                                         const QString &commandId)
{
    reauthLog(QStringLiteral("Using per-command reauth: ") + commandId);
    if (parked.isTcp)
        clearParkedBuffer(executor, QPointer<CommandExecutor>(&executor), parked);
    try {
        const bool ok = co_await runLogin(executor, true, commandId, parked.target, parked.port);
        reauthLog(QStringLiteral("Per-command reauth result: ") + reauthBoolText(ok));
        co_return ok;
    } catch (const std::exception &e) {
        reauthLog(QStringLiteral("Per-command reauth failed: ") + errorText(e));
    }
    co_return false;
}

QCoro::Task<bool> BlockedCommandReauth::loginWithMacro(CommandExecutor &executor, const ParkedReauth &parked,
                                                       bool macroRunner)
{
    // The endpoint the refused request went to, which for a full URL or a
    // curl text is not the command's target.
    QString macroHost = parked.target;
    int macroPort = parked.port;
    std::optional<QString> macroId;
    if (parked.isTcp) {
        macroId = parked.telnet ? executor.telnetConnections().getReauthMacroId(parked.target, parked.port)
                                : executor.tcpConnections().getReauthMacroId(parked.target, parked.port);
    } else {
        try {
            if (parked.parkedBecause)
                std::rethrow_exception(parked.parkedBecause);
        } catch (const HttpAuthException &e) {
            macroHost = e.host;
            macroPort = e.port;
        } catch (...) {
        }
        if (m_http)
            macroId = m_http->getReauthMacroId(macroHost, macroPort);
    }
    if (macroId && macroId->isEmpty())
        macroId.reset();
    if (!macroId || !macroRunner) {
        if (!parked.isTcp && parked.command.connectionStrategy == ConnectionStrategy::httpManaged)
            co_return true;
        reauthLog(parked.isTcp
                      ? QStringLiteral("No reauth mechanism available for TCP/telnet %1:%2").arg(parked.target).arg(parked.port)
                      : QStringLiteral("No reauth mechanism available for %1:%2").arg(macroHost).arg(macroPort));
        co_return false;
    }
    reauthLog((parked.isTcp ? QStringLiteral("Using TCP/telnet connection-level reauth macro: ")
                            : QStringLiteral("Using connection-level reauth macro: "))
              + *macroId);
    try {
        const bool ok = co_await runLogin(executor, false, *macroId, macroHost, macroPort);
        reauthLog(QStringLiteral("Reauth macro result: ") + reauthBoolText(ok));
        co_return ok;
    } catch (const std::exception &e) {
        reauthLog(QStringLiteral("Reauth macro failed: ") + errorText(e));
    }
    co_return false;
}

QCoro::Task<bool> BlockedCommandReauth::retryParked(CommandExecutor &executor, const ParkedReauth &parked,
                                                    int attemptNumber)
{
    QPointer<CommandExecutor> self(&executor);
    const int limit = m_settings.maxAttempts;
    if (parked.isTcp)
        clearParkedBuffer(executor, self, parked);
    std::exception_ptr failure;
    bool retryLater = false;
    try {
        const CommandResponse response = co_await executor.executeForResponse(parked.command, parked.deviceIp,
                                                                              parked.devicePort, parked.context, parked.tcp);
        if (!self)
            co_return true;
        settle(executor, self, nullptr, &response);
        co_return true;
    } catch (const HttpAuthException &e) {
        reauthLog(QStringLiteral("Retry still failed with auth error: %1").arg(e.statusCode));
        if (attemptNumber < limit)
            retryLater = true;
        else
            failure = std::make_exception_ptr(CommandError(
                QStringLiteral("Authentication failed after %1 attempts for %2:%3").arg(limit).arg(e.host).arg(e.port)));
    } catch (const TcpReauthException &e) {
        reauthLog(QStringLiteral("Retry still failed with TCP/telnet error: ") + e.reason);
        if (attemptNumber < limit)
            retryLater = true;
        else
            failure = std::make_exception_ptr(CommandError(QStringLiteral("TCP/telnet reauth failed after %1 attempts for %2:%3")
                                                               .arg(limit)
                                                               .arg(e.host)
                                                               .arg(e.port)));
    } catch (...) {
        failure = std::current_exception();
    }
    if (retryLater)
        co_return false;
    settle(executor, self, failure, nullptr);
    co_return true;
}

QCoro::Task<bool> BlockedCommandReauth::attempt(CommandExecutor &executor)
{
    CommandExecutor::QueueItem *item = executor.blockedItem();
    if (!item)
        co_return true;
    QPointer<CommandExecutor> self(&executor);
    ParkedReauth parked;
    parked.command = item->command;
    parked.deviceIp = item->deviceIp;
    parked.devicePort = item->devicePort;
    parked.context = item->context;
    parked.tcp = item->tcp;
    parked.parkedBecause = item->parkedBecause;
    const LayoutCommand &command = parked.command;
    const int limit = m_settings.maxAttempts;

    parked.target = command.target ? *command.target : parked.deviceIp.value_or(QString());
    const int defaultPort = command.protocol == Protocol::tcp ? 23 : command.protocol == Protocol::udp ? 5000 : 80;
    parked.port = int(command.port ? *command.port : parked.devicePort.value_or(defaultPort));
    if (parked.target.isEmpty()) {
        settle(executor, self, std::make_exception_ptr(CommandError(QStringLiteral("No target for blocked command"))),
               nullptr);
        co_return true;
    }
    parked.isTcp = command.protocol == Protocol::tcp;
    parked.telnet = command.connectionStrategy == ConnectionStrategy::telnetPersistent;

    // The parked command's own layout's logins; another layout's would be
    // looked up in the wrong layout and run against this host.
    const std::shared_ptr<const ReauthRunners> runners = parked.context.reauth;
    const bool commandRunner = runners && runners->command;
    const bool macroRunner = runners && runners->macro;

    ++m_attempts;
    const int attemptNumber = m_attempts;
    const QString commandId = command.reauthCommandId.value_or(QString());
    reauthLog(QStringLiteral("Reauth attempt %1/%2 for %3:%4")
                  .arg(attemptNumber)
                  .arg(limit)
                  .arg(parked.target)
                  .arg(parked.port));
    reauthLog(QStringLiteral("Checking reauth options - reauthCommandId: %1, callback registered: %2")
            .arg(command.reauthCommandId.value_or(QStringLiteral("null")),
                 reauthBoolText(commandRunner)));

    bool ok = false;
    if (!commandId.isEmpty() && commandRunner)
        ok = co_await loginWithCommand(executor, parked, commandId);
    else if (!commandId.isEmpty())
        reauthLog(QStringLiteral("WARNING - Reauth command ID set but no callback registered!"));
    else
        ok = co_await loginWithMacro(executor, parked, macroRunner);
    if (!self)
        co_return true;

    if (!ok) {
        if (attemptNumber < limit)
            co_return false;
        settle(executor, self,
               std::make_exception_ptr(CommandError(QStringLiteral("Reauth failed after %1 attempts for %2:%3")
                                                        .arg(limit)
                                                        .arg(parked.target)
                                                        .arg(parked.port))),
               nullptr);
        co_return true;
    }
    co_return co_await retryParked(executor, parked, attemptNumber);
}

} // namespace kelzo::layout
