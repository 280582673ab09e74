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

QCoro::Task<bool> BlockedCommandReauth::attempt(CommandExecutor &executor)
{
    CommandExecutor::QueueItem *item = executor.blockedItem();
    if (!item)
        co_return true;
    QPointer<CommandExecutor> self(&executor);
    const LayoutCommand command = item->command;
    const auto deviceIp = item->deviceIp;
    const auto devicePort = item->devicePort;
    const CommandContext context = item->context;
    const std::shared_ptr<const ResolvedTcpProfile> tcp = item->tcp;
    const std::exception_ptr parkedBecause = item->parkedBecause;
    const int limit = m_settings.maxAttempts;
    const auto settle = [this, &executor, self](std::exception_ptr error, const CommandResponse *response) {
        m_attempts = 0;
        if (!self)
            return;
        if (response)
            executor.completeBlocked(*response);
        else
            executor.failBlocked(std::move(error));
    };

    const QString target = command.target ? *command.target : deviceIp.value_or(QString());
    const int defaultPort = command.protocol == Protocol::tcp ? 23 : command.protocol == Protocol::udp ? 5000 : 80;
    const int port = int(command.port ? *command.port : devicePort.value_or(defaultPort));
    if (target.isEmpty()) {
        settle(std::make_exception_ptr(CommandError(QStringLiteral("No target for blocked command"))), nullptr);
        co_return true;
    }
    const bool isTcp = command.protocol == Protocol::tcp;
    const bool telnet = command.connectionStrategy == ConnectionStrategy::telnetPersistent;
    const auto clearBuffer = [&executor, self, &command, &target, devicePort] {
        if (!self)
            return;
        const int bufferPort = int(command.port ? *command.port : devicePort.value_or(23));
        if (command.connectionStrategy == ConnectionStrategy::telnetPersistent)
            executor.telnetConnections().clearResponseBuffer(target, bufferPort);
        else
            executor.tcpConnections().clearResponseBuffer(target, bufferPort);
    };

    // The parked command's own layout's logins; another layout's would be
    // looked up in the wrong layout and run against this host.
    const std::shared_ptr<const ReauthRunners> runners = context.reauth;
    const bool commandRunner = runners && runners->command;
    const bool macroRunner = runners && runners->macro;

    ++m_attempts;
    const int attemptNumber = m_attempts;
    const QString commandId = command.reauthCommandId.value_or(QString());
    reauthLog(QStringLiteral("Reauth attempt %1/%2 for %3:%4").arg(attemptNumber).arg(limit).arg(target).arg(port));
    reauthLog(QStringLiteral("Checking reauth options - reauthCommandId: %1, callback registered: %2")
            .arg(command.reauthCommandId.value_or(QStringLiteral("null")),
                 reauthBoolText(commandRunner)));

    bool ok = false;
    if (!commandId.isEmpty() && commandRunner) {
        reauthLog(QStringLiteral("Using per-command reauth: ") + commandId);
        if (isTcp)
            clearBuffer();
        try {
            ok = co_await runLogin(executor, true, commandId, target, port);
            reauthLog(QStringLiteral("Per-command reauth result: ") + reauthBoolText(ok));
        } catch (const std::exception &e) {
            reauthLog(QStringLiteral("Per-command reauth failed: ") + errorText(e));
            ok = false;
        }
    } else if (!commandId.isEmpty()) {
        reauthLog(QStringLiteral("WARNING - Reauth command ID set but no callback registered!"));
    } else {
        // The endpoint the refused request went to, which for a full URL or a
        // curl text is not the command's target.
        QString macroHost = target;
        int macroPort = port;
        std::optional<QString> macroId;
        if (isTcp) {
            macroId = telnet ? executor.telnetConnections().getReauthMacroId(target, port)
                             : executor.tcpConnections().getReauthMacroId(target, port);
        } else {
            try {
                if (parkedBecause)
                    std::rethrow_exception(parkedBecause);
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
            if (!isTcp && command.connectionStrategy == ConnectionStrategy::httpManaged) {
                ok = true;
            } else {
                reauthLog(isTcp ? QStringLiteral("No reauth mechanism available for TCP/telnet %1:%2").arg(target).arg(port)
                          : QStringLiteral("No reauth mechanism available for %1:%2").arg(macroHost).arg(macroPort));
            }
        } else {
            reauthLog((isTcp ? QStringLiteral("Using TCP/telnet connection-level reauth macro: ")
                       : QStringLiteral("Using connection-level reauth macro: "))
                + *macroId);
            try {
                ok = co_await runLogin(executor, false, *macroId, macroHost, macroPort);
                reauthLog(QStringLiteral("Reauth macro result: ") + reauthBoolText(ok));
            } catch (const std::exception &e) {
                reauthLog(QStringLiteral("Reauth macro failed: ") + errorText(e));
                ok = false;
            }
        }
    }
    if (!self)
        co_return true;

    if (!ok) {
        if (attemptNumber < limit)
            co_return false;
        settle(std::make_exception_ptr(CommandError(
                   QStringLiteral("Reauth failed after %1 attempts for %2:%3").arg(limit).arg(target).arg(port))),
               nullptr);
        co_return true;
    }

    if (isTcp)
        clearBuffer();
    std::exception_ptr failure;
    bool retryLater = false;
    try {
        const CommandResponse response =
            co_await executor.executeForResponse(command, deviceIp, devicePort, context, tcp);
        if (!self)
            co_return true;
        settle(nullptr, &response);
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
    settle(failure, nullptr);
    co_return true;
}

} // namespace kelzo::layout
