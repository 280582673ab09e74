#include "core/layout/exec/transports/tcp_profile_execution.h"

#include "core/common/demo_address.h"
#include "core/common/error_text.h"
#include "core/common/ipv4_text.h"
#include "core/common/tcp_sender.h"
#include "core/common/telnet_sender.h"
#include "core/layout/exec/minimum_wait_timer.h"
#include "core/layout/exec/transports/connection_pool.h"
#include "core/layout/exec/exec_errors.h"
#include "core/layout/exec/transports/tcp_payload.h"

#include <QDebug>

namespace kelzo::layout {

namespace {

QString strategySummary(ConnectionStrategy strategy)
{
    switch (strategy) {
    case ConnectionStrategy::tcpOneshot:
        return QStringLiteral("TCP command sent (oneshot)");
    case ConnectionStrategy::tcpPersistent:
        return QStringLiteral("TCP command sent (persistent)");
    case ConnectionStrategy::telnetOneshot:
        return QStringLiteral("Telnet command sent (oneshot)");
    case ConnectionStrategy::telnetPersistent:
        return QStringLiteral("Telnet command sent (persistent)");
    default:
        return QStringLiteral("TCP command sent");
    }
}

QCoro::Task<std::optional<QString>> replyExcerpt(const TcpTransportProfile &profile, ConnectionPool &pool,
                                                 QString host, int port)
{
    if (profile.response.waitAfterSendMs <= 0)
        co_return std::nullopt;
    QPointer<ConnectionPool> alive(&pool);
    co_await waitAtLeast(profile.response.waitAfterSendMs);
    if (!alive)
        co_return std::nullopt;
    const auto recent = pool.getRecentResponse(host, port);
    if (!recent || recent->isEmpty())
        co_return std::nullopt;
    co_return applyTcpCapture(profile.ready.matchText(*recent), profile.response.capturePattern);
}

TelnetOptionPolicy oneshotTelnetPolicy(const TcpTransportProfile &profile)
{
    if (profile.telnet.handshakePolicy != TelnetHandshakePolicy::optionMap || profile.telnet.optionReplies.isEmpty())
        return TelnetOptionPolicy::defaultPolicy();
    TelnetOptionPolicy policy;
    policy.refuseAll = false;
    for (auto it = profile.telnet.optionReplies.cbegin(); it != profile.telnet.optionReplies.cend(); ++it)
        policy.optionReplies.insert(quint8(it.key()), quint8(it.value()));
    return policy;
}

// A reply, silence or a hang-up after the write: the bytes left. A failed
// connection, a refused address or the demo: they did not.
bool fallbackDelivered(const TcpReply &reply)
{
    switch (reply.status) {
    case TcpReply::Reply:
    case TcpReply::NoAnswer:
    case TcpReply::Closed:
        return true;
    case TcpReply::Failed:
    case TcpReply::InvalidAddress:
    case TcpReply::Demo:
        return false;
    }
    return false;
}

CommandError notDelivered(const QString &what, const QString &host, int port)
{
    return CommandError(QStringLiteral("%1 failed: no connection to %2:%3, or the bytes could not be written. Check "
                                       "that the device is on and that the address and port are right.")
                            .arg(what, host)
                            .arg(port));
}

// The one-shot TCP sender dials addresses only; a name is not looked up.
void requireAddress(const QString &what, const QString &host)
{
    if (host != kDemoAddress && !isDeviceIpv4(host))
        throw CommandError(QStringLiteral("%1 failed: it takes an IPv4 address, and \"%2\" is none. Enter the "
                                          "device's address, or use a telnet or persistent TCP connection, which look "
                                          "names up.")
                               .arg(what, host));
}

// The send itself; returns the result or throws.
QCoro::Task<TcpSendResult> runTcpPath(const TcpTransportProfile &profile, ConnectionStrategy strategy, QString host,
                                      int port, QByteArray bytes, int waitMs, TcpPools pools)
{
    TcpSendResult result;
    result.bytesSent = bytes.size();
    const auto reauthConfigured = [&](const ConnectionPool &pool) {
        return (profile.reauth.commandId && !profile.reauth.commandId->isEmpty())
               || pool.getReauthMacroId(host, port).has_value();
    };
    switch (strategy) {
    case ConnectionStrategy::tcpOneshot:
        requireAddress(QStringLiteral("TCP one-shot send"), host);
        // The sender logs why; a failure is handled as any other send failure.
        if (!co_await sendTCPOneshot(host, quint16(port), bytes, QStringLiteral("layout")))
            throw notDelivered(QStringLiteral("TCP one-shot send"), host, port);
        result.success = true;
        result.summary = QStringLiteral("TCP command sent (oneshot)");
        co_return result;
    case ConnectionStrategy::telnetOneshot: {
        TelnetSendOptions options;
        options.quietPeriod = std::chrono::milliseconds(profile.telnet.negotiationQuietMs.value_or(400));
        options.policy = oneshotTelnetPolicy(profile);
        options.readyTimeout = std::chrono::milliseconds(waitMs);
        options.stripAnsi = profile.ready.stripAnsi;
        options.readyPattern = profile.ready.pattern;
        options.label = QStringLiteral("layout");
        if (!co_await sendTelnetOneshot(host, quint16(port), bytes, options))
            throw notDelivered(QStringLiteral("Telnet one-shot send"), host, port);
        result.success = true;
        result.summary = QStringLiteral("Telnet command sent (oneshot)");
        co_return result;
    }
    case ConnectionStrategy::telnetPersistent: {
        SessionOptions session;
        session.promptTimeoutMs = waitMs;
        session.readyPattern = profile.ready.pattern;
        session.requireReady = profile.ready.require;
        session.stripAnsi = profile.ready.stripAnsi;
        QPointer<ConnectionPool> alive(&pools.telnet);
        const bool sent = co_await pools.telnet.send(host, port, bytes, profile.reauth.triggerPattern, waitMs, session);
        if (!alive)
            throw CommandError(QStringLiteral("the connection pool was closed"));
        if (sent) {
            result.responseExcerpt = co_await replyExcerpt(profile, pools.telnet, host, port);
            result.success = true;
            result.summary = QStringLiteral("Telnet command sent (persistent)");
            co_return result;
        }
        if (!reauthConfigured(pools.telnet))
            throw CommandError(QStringLiteral("Telnet command failed: send failed"));
        throw TcpReauthException(host, port, QStringLiteral("Telnet send failed"));
    }
    default: {
        QPointer<ConnectionPool> alive(&pools.tcp);
        const bool sent = co_await pools.tcp.send(host, port, bytes, profile.reauth.triggerPattern, waitMs);
        if (!alive)
            throw CommandError(QStringLiteral("the connection pool was closed"));
        if (sent) {
            result.responseExcerpt = co_await replyExcerpt(profile, pools.tcp, host, port);
            result.success = true;
            result.summary = QStringLiteral("TCP command sent (persistent)");
            co_return result;
        }
        if (reauthConfigured(pools.tcp))
            throw TcpReauthException(host, port, QStringLiteral("TCP send failed"));
        // The pool could not reach the device: one plain attempt, whose reply
        // only tells whether the bytes went out.
        if (!fallbackDelivered(co_await sendTCP(host, quint16(port), bytes)))
            throw notDelivered(QStringLiteral("TCP send"), host, port);
        result.success = true;
        result.summary = QStringLiteral("TCP command sent (fallback)");
        co_return result;
    }
    }
}

} // namespace

QCoro::Task<TcpSendResult> executeTcpProfile(std::shared_ptr<const ResolvedTcpProfile> tcp, QString host, int port,
                                             const LayoutCommand &command, TcpPools pools)
{
    // No reference into `tcp` is kept across a wait: the frame holds `tcp`.
    // `command` is not read after the first one.
    const ConnectionStrategy strategy = tcp->strategy;
    const QByteArray bytes = preparePayload(tcp->profile, command, port);
    const int waitMs = tcp->profile.waitMs(command);
    QString failure;
    try {
        co_return co_await runTcpPath(tcp->profile, strategy, host, port, bytes, waitMs, pools);
    } catch (const TcpReauthException &) {
        throw;
    } catch (const std::exception &e) {
        failure = QStringLiteral("TCP command failed: ") + errorText(e);
    }
    if (!tcp->profile.response.failOnConnectError)
        throw CommandError(failure);
    TcpSendResult result;
    result.bytesSent = bytes.size();
    result.error = failure;
    result.summary = strategySummary(strategy);
    co_return result;
}

} // namespace kelzo::layout
