/*
 * Carries layout commands to the transport registered for their protocol, either directly or
 * through a queue that a single worker coroutine drains in order. A queueing caller appends an
 * item and waits on its completion; the worker sends the command, stores a reply or an error there
 * and wakes the caller. An item that ends in an authentication or reconnect error is parked, and
 * no queued item behind it is sent until it is settled. The executor may be destroyed while the
 * worker is suspended, so the worker checks a guarded pointer after each await before it touches
 * members.
 */
#include "core/layout/exec/command_executor.h"

#include "core/common/detach.h"
#include "core/common/error_text.h"
#include "core/common/signal_latch.h"
#include "core/layout/exec/exec_errors.h"
#include "core/layout/exec/minimum_wait_timer.h"
#include "core/layout/exec/transports/remote_command_transport.h"
#include "core/layout/exec/transports/tcp_command_transport.h"
#include "core/layout/exec/transports/udp_command_transport.h"
#include "core/layout/exec/transports/wol_command_transport.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>
#include <QDebug>
#include <QLoggingCategory>

namespace kelzo::layout {

// Shared by the queue item and the coroutine waiting for it, so it survives whichever goes first.
// The outcome is written before `done` is released; a set `error` takes precedence over
// `response`.
struct CommandExecutor::Completion
{
    SignalLatch done;
    CommandResponse response;
    std::exception_ptr error;
};

namespace {

// The line each command logs with its port is on by default and built only
// while its category is on (QT_LOGGING_RULES="kelzo.layout.execute.info=false"
// turns it off): a macro or an agent sends hundreds of commands through here.
Q_LOGGING_CATEGORY(lcExecute, "kelzo.layout.execute", QtInfoMsg)

std::exception_ptr callerGoneError(const LayoutCommand &command)
{
    qInfo().noquote() << QStringLiteral("CommandExecutor: \"%1\" not sent: whoever asked for it has gone").arg(command.name);
    return std::make_exception_ptr(CommandError(QStringLiteral("Not sent: whoever asked for the command has gone")));
}

QString optionalNumberText(std::optional<qint64> value)
{
    return value ? QString::number(*value) : QStringLiteral("null");
}

} // namespace

CommandExecutor::CommandExecutor(DeviceData *devices, ExecutorSettings settings, QObject *parent)
    : QObject(parent), m_devices(devices), m_settings(std::move(settings))
{
    // Reads the member, since the `settings` parameter has already been moved from. The typed raw
    // pointers are kept because ownership goes to a list of base pointers, while the sender and
    // connection accessors need the concrete classes.
    auto tcp = std::make_unique<TcpCommandTransport>(m_settings.pools);
    m_tcpTransport = tcp.get();
    auto remote = std::make_unique<RemoteKeyTransport>(m_devices);
    m_remoteTransport = remote.get();
    m_ownTransports.push_back(std::move(tcp));
    m_ownTransports.push_back(std::make_unique<UdpCommandTransport>());
    m_ownTransports.push_back(std::make_unique<WakeOnLanTransport>());
    m_ownTransports.push_back(std::move(remote));
    for (const auto &transport : m_ownTransports)
        registerTransport(transport.get());
}

void CommandExecutor::registerTransport(CommandTransport *transport)
{
    // A second transport for the same protocol replaces the first in the map; a replaced built-in
    // one is still owned by the executor. Null is ignored.
    if (transport)
        m_transports.insert(int(transport->protocol()), transport);
}

void CommandExecutor::setRemoteKeySender(RemoteKeySender *sender)
{
    m_remoteTransport->setSender(sender);
}

ConnectionManager &CommandExecutor::tcpConnections()
{
    return m_tcpTransport->tcpConnections();
}

TelnetConnectionManager &CommandExecutor::telnetConnections()
{
    return m_tcpTransport->telnetConnections();
}

CommandExecutor::~CommandExecutor()
{
    // Callers still waiting learn that their command will not run.
    const auto closed = std::make_exception_ptr(CommandError(QStringLiteral("The command queue was closed")));
    // Both lists are emptied into a local one before anyone is woken, so a caller that reacts to
    // the failure cannot disturb the iteration. The parked item goes first because it was queued
    // before the rest.
    QList<QueueItem> waiting = std::move(m_queue);
    if (m_blocked)
        waiting.prepend(std::move(*m_blocked));
    for (QueueItem &item : waiting)
        fail(item, closed);
}

void CommandExecutor::complete(QueueItem &item, const CommandResponse &response)
{
    // The response must be in place before the release, which may let the waiting caller read it.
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
    // Moving the item out clears `m_blocked` before the caller is woken, so the executor no longer
    // counts as blocked by then and a repeated call returns early.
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
                                            std::optional<qint64> devicePort, CommandContext context)
{
    const CommandResponse response =
        co_await queueForResponse(std::move(command), std::move(deviceIp), devicePort, std::move(context));
    co_return response.summary;
}

QCoro::Task<CommandResponse> CommandExecutor::queueForResponse(LayoutCommand command, std::optional<QString> deviceIp,
                                                               std::optional<qint64> devicePort, CommandContext context)
{
    // A command without an address is refused before it takes a place in the queue. Remote keys
    // and Wake-on-LAN are exempt from this check. A target that is present but empty is refused
    // too, even when a device address was given.
    if (command.protocol != Protocol::remote && command.protocol != Protocol::wol) {
        const std::optional<QString> target = command.target ? command.target : deviceIp;
        if (!target || target->isEmpty())
            throw CommandError(QStringLiteral("Cannot queue command \"%1\": No target IP specified. Command must have a "
                                              "target or deviceIp must be provided.")
                                   .arg(command.name));
    }
    const auto completion = std::make_shared<Completion>();
    // Resolved once here and carried with the item, so that sending and the pause afterwards work
    // from the same profile.
    std::shared_ptr<const ResolvedTcpProfile> tcp;
    if (command.protocol != Protocol::remote && command.protocol != Protocol::wol)
        tcp = ResolvedTcpProfile::resolve(command, devicePort, &m_profileTexts);
    // A caller that goes takes its command out of the queue at once, not
    // when the queue reaches it: whatever it holds while it waits (a
    // device, an agent's place) is let go now.
    if (const std::shared_ptr<const SignalLatch> gone = context.callerGone; gone && !gone->isReleased()) {
        // The completion's latch is the context object, so the connection ends with it and the raw
        // `done` pointer cannot dangle. The executor is held by a guarded pointer because the
        // caller's latch may outlive it.
        QObject::connect(gone.get(), &SignalLatch::released, &completion->done,
                         [self = QPointer<CommandExecutor>(this), done = &completion->done] {
                             if (self)
                                 self->dropQueued(done);
                         });
    }
    m_queue.append(QueueItem{std::move(command), std::move(deviceIp), devicePort, std::move(context), completion, nullptr,
                             std::move(tcp)});
    // The task starts running at once. If a worker is already active this one returns immediately,
    // and the active one finds the new item when it next looks at the queue.
    detach(processQueue(), QStringLiteral("Running the layout's command queue"));
    // The command may have finished during the call above; waiting then would miss a signal that
    // has already been emitted.
    if (!completion->done.isReleased())
        co_await qCoro(&completion->done, &SignalLatch::released);
    // From here on only the shared completion is read, since the wait may have been ended by the
    // executor's destructor.
    if (completion->error)
        std::rethrow_exception(completion->error);
    co_return completion->response;
}

void CommandExecutor::dropQueued(const SignalLatch *done)
{
    // Matches by the address of the latch, which is unique to each queued command. An item the
    // worker has already taken is not found here: one being sent runs on, and a parked one is
    // checked by the worker itself.
    for (qsizetype i = 0; i < m_queue.size(); ++i) {
        if (&m_queue[i].completion->done != done)
            continue;
        QueueItem item = m_queue.takeAt(i);
        fail(item, callerGoneError(item.command));
        return;
    }
}

int CommandExecutor::pauseAfterMs(const LayoutCommand &command, std::optional<qint64> devicePort)
{
    if (command.protocol == Protocol::remote || command.protocol == Protocol::wol)
        return 0;
    return pauseAfterMs(command, ResolvedTcpProfile::resolve(command, devicePort).get());
}

int CommandExecutor::pauseAfterMs(const LayoutCommand &command, const ResolvedTcpProfile *tcp)
{
    if (!tcp || command.protocol == Protocol::remote || command.protocol == Protocol::wol)
        return 0;
    const TcpTransportProfile &profile = tcp->profile;
    const ConnectionStrategy strategy = tcp->strategy;
    // An explicit delay overrides the defaults below, and zero or a negative value means no pause:
    // 300 gives 300 ms, -5 gives 0.
    if (profile.send.interCommandDelayMs)
        return *profile.send.interCommandDelayMs < 1 ? 0 : int(*profile.send.interCommandDelayMs);
    if ((command.protocol == Protocol::http && strategy == ConnectionStrategy::httpOneshot)
        || strategy == ConnectionStrategy::telnetOneshot)
        return 0;
    // With no explicit delay, a persistent TCP or telnet session gets 150 ms and a one-shot HTTP
    // or telnet exchange none; what is left, such as a UDP command with another strategy, gets 10
    // ms.
    if (command.protocol == Protocol::tcp
        && (strategy == ConnectionStrategy::telnetPersistent || strategy == ConnectionStrategy::tcpPersistent))
        return 150;
    return 10;
}

QCoro::Task<> CommandExecutor::processQueue()
{
    // `m_busy` keeps it to one worker at a time, on which both the sending order and the pauses
    // depend. It is set before the first suspension, so a call made in between sees it.
    if (m_busy || (m_queue.isEmpty() && !m_blocked))
        co_return;
    m_busy = true;
    QPointer<CommandExecutor> self(this);
    try {
        while (!m_queue.isEmpty() || m_blocked) {
            // The parked item is looked at before the queue, which holds back everything behind
            // it. Its caller may have gone in the meantime, and then it is failed without another
            // attempt.
            if (m_blocked) {
                if (m_blocked->context.callerHasGone()) {
                    failBlocked(callerGoneError(m_blocked->command));
                    continue;
                }
                // An attempt that returns true must have completed or failed the parked item;
                // otherwise the loop comes straight back here without the retry wait.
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
            // Catches a caller whose latch was released before the command was queued, for which
            // no drop connection was made.
            if (item.context.callerHasGone()) {
                fail(item, callerGoneError(item.command));
                continue;
            }
            // `co_await` is not allowed inside a catch handler, so the handlers only record what
            // happened and the parking, with its login attempt, follows after them.
            std::exception_ptr failure;
            bool park = false;
            try {
                // The arguments are copied, not moved, because the item is still needed for
                // parking, failing and choosing the pause.
                const CommandResponse response =
                    co_await executeForResponse(item.command, item.deviceIp, item.devicePort, item.context, item.tcp);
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
            // The exception may have come out of an await during which the executor was destroyed,
            // so the handlers above touch no members and the check is repeated here.
            if (!self)
                co_return;
            // A parked item moves on, and may be settled and gone before the pause.
            std::optional<LayoutCommand> parkedCommand;
            const std::shared_ptr<const ResolvedTcpProfile> finishedTcp = item.tcp;
            if (park) {
                parkedCommand = item.command;
                // Keeps the original refusal with the item, to be handed to the caller if no login
                // can be run.
                item.parkedBecause = failure;
                m_blocked = std::make_unique<QueueItem>(std::move(item));
                // The first attempt is made at once and its result is not needed: if the item is
                // still parked, the loop returns to it after the pause.
                co_await reauthAttempt();
                if (!self)
                    co_return;
            } else if (failure) {
                fail(item, failure);
            }
            const LayoutCommand &finished = parkedCommand ? *parkedCommand : item.command;
            const int pauseMs = pauseAfterMs(finished, finishedTcp.get());
            // Called for a pause of 0 as well, so the callback hears of each item that was sent or
            // tried.
            if (m_settings.onPause)
                m_settings.onPause(finished, pauseMs);
            if (pauseMs > 0) {
                // Never shorter than set: the device that needs the pause
                // gets all of it. The timer goes with the executor, which
                // ends the wait.
                auto *timer = new MinimumWaitTimer(this);
                timer->setObjectName(QStringLiteral("pauseTimer"));
                SignalLatch latch;
                connect(timer, &MinimumWaitTimer::timeout, &latch, &SignalLatch::release);
                // As a child, the timer is destroyed with the executor and never times out;
                // without this connection the coroutine would stay suspended forever. The guarded
                // pointer is null by then, so the worker leaves.
                connect(timer, &QObject::destroyed, &latch, &SignalLatch::release);
                timer->start(pauseMs);
                co_await qCoro(&latch, &SignalLatch::released);
                if (!self)
                    co_return;
                // Reached only while the executor lives; otherwise the timer has already been
                // deleted as its child.
                timer->deleteLater();
            }
        }
    } catch (const std::exception &e) {
        qInfo().noquote() << QStringLiteral("CommandExecutor: queue worker stopped: ") + errorText(e);
    }
    // Clearing the flag lets the next queued command start a new worker, also after an exception
    // ended this one.
    if (self)
        m_busy = false;
}

QCoro::Task<bool> CommandExecutor::reauthAttempt()
{
    if (m_reauthHandler)
        co_return co_await m_reauthHandler->attempt(*this);
    // The stored error is copied into the by-value parameter before the item is moved out and
    // destroyed.
    if (m_blocked)
        failBlocked(m_blocked->parkedBecause);
    co_return true;
}

QCoro::Task<QString> CommandExecutor::execute(LayoutCommand command, std::optional<QString> deviceIp,
                                              std::optional<qint64> devicePort, CommandContext context)
{
    const CommandResponse response =
        co_await executeForResponse(std::move(command), std::move(deviceIp), devicePort, std::move(context));
    co_return response.summary;
}

QCoro::Task<CommandResponse> CommandExecutor::executeForResponse(LayoutCommand command, std::optional<QString> deviceIp,
                                                                 std::optional<qint64> devicePort,
                                                                 CommandContext context,
                                                                 std::shared_ptr<const ResolvedTcpProfile> tcp)
{
    CommandTransport *transport = transportFor(command.protocol);
    if (!transport) {
        if (command.protocol == Protocol::http)
            throw CommandError(QStringLiteral("HTTP command \"%1\": HTTP sending is not available").arg(command.name));
        throw CommandError(QStringLiteral("Unknown protocol"));
    }
    const QString scheme = protocolName(command.protocol);
    // The command is moved into the request, so from here on it is read through `request.command`.
    // A transport that needs no address gets an empty host and port 0.
    CommandRequest request{std::move(command), DeviceEndpoint{scheme, QString(), 0}, devicePort, std::move(context),
                           std::move(tcp)};
    if (transport->needsAddress()) {
        const LayoutCommand &sent = request.command;
        const QString target = sent.target ? *sent.target : deviceIp.value_or(QString());
        if (target.isEmpty())
            throw CommandError(QStringLiteral("Cannot execute command \"%1\": No target IP specified. Command must have a "
                                              "target or deviceIp must be provided.")
                                   .arg(sent.name));
        // The command's own port wins, then the device's, then the transport's default. The value
        // stays 64 bits wide until it has been checked: 70000 is refused here, whereas the cast
        // below would turn it into 4464.
        const qint64 port = sent.port ? *sent.port : devicePort.value_or(transport->defaultPort());
        qCInfo(lcExecute).noquote() << QStringLiteral("CommandExecutor.execute: command=\"%1\", command.port=%2, devicePort=%3, final port=%4")
                                 .arg(sent.name, optionalNumberText(sent.port), optionalNumberText(devicePort))
                                 .arg(port);
        // A port outside the range would be cut to another port by the socket.
        if (port < 1 || port > 65535)
            throw CommandError(QStringLiteral("Command \"%1\": port %2 is outside 1-65535").arg(sent.name).arg(port));
        request.endpoint.host = target;
        request.endpoint.port = quint16(port);
    }
    co_return co_await transport->send(std::move(request));
}

} // namespace kelzo::layout
