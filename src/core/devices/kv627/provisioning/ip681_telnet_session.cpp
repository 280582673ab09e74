/*
 * Runs console commands over one TCP connection that lasts from open() to close(). command() and
 * close() test m_open first, while m_turns holds the connection itself. open() sets m_turns before
 * the banner wait and m_open after it, so a command started during that wait throws.
 */
#include "core/devices/kv627/provisioning/ip681_telnet_session.h"

#include "core/common/tcp_turns.h"
#include "core/devices/kv627/telnet_exchange.h"
#include "platform/kelzo_exception.h"

#include <QCoro/QCoroTimer>

namespace kelzo::kv627 {

Ip681TelnetSession::Ip681TelnetSession(QString host, Ip681SessionTimes times, std::shared_ptr<Ip681TelnetPacer> pacer)
    : m_host(std::move(host)), m_times(times), m_pacer(std::move(pacer))
{
}

Ip681TelnetSession::~Ip681TelnetSession() = default;

QCoro::Task<> Ip681TelnetSession::open()
{
    if (m_open)
        co_return;
    if (m_pacer)
        co_await m_pacer->beforeConnect(m_host);
    // Kept local until the connect succeeds: a failed attempt leaves the session as it was, and
    // open() can be called again.
    auto turns = std::make_unique<TcpTurns>();
    if (const std::optional<QString> cause = co_await turns->connectTo(m_host, m_times.port, m_times.connectTimeout))
        throw KelzoException(QStringLiteral("Ip681TelnetSession: cannot connect to %1:%2 (%3)").arg(m_host).arg(m_times.port).arg(*cause));
    m_turns = std::move(turns);
    // The banner arrives in this spell; each command drops what came before it.
    co_await QCoro::sleepFor(m_times.connectSettle);
    m_open = true;
}

QCoro::Task<std::optional<QString>> Ip681TelnetSession::command(QString text, bool delayBefore,
                                                               std::optional<std::chrono::milliseconds> wait)
{
    if (!m_open)
        throw KelzoException(QStringLiteral("Ip681TelnetSession not open"));
    if (delayBefore)
        co_await QCoro::sleepFor(m_times.commandGap);
    // Checked after the gap, since the unit may hang up while the command waits.
    if (!m_turns || !m_turns->isConnected())
        throw KelzoException(QStringLiteral("Ip681TelnetSession: the unit closed the connection"));
    TcpTurns::Rule rule;
    const std::chrono::milliseconds span = wait.value_or(m_times.commandWait);
    rule.firstReply = span;
    rule.limit = span;
    rule.dropEarlier = true;
    const TcpTurns::Turn turn = co_await m_turns->exchange(telnetLine(text), rule);
    // A failure after some bytes have come still returns those bytes as the reply.
    if (turn.end == TcpTurns::End::failed && !turn.sawData())
        throw KelzoException(QStringLiteral("Ip681TelnetSession: ") + turn.error);
    const QString reply = QString::fromUtf8(turn.received);
    co_return reply.isEmpty() ? std::nullopt : std::optional<QString>(reply);
}

QCoro::Task<> Ip681TelnetSession::close()
{
    if (!m_open)
        co_return;
    // Both members are cleared before the await, so a command or a second close() that runs
    // meanwhile finds the session closed.
    m_open = false;
    std::unique_ptr<TcpTurns> turns = std::move(m_turns);
    if (turns && !co_await turns->close())
        turns->abort();
}

} // namespace kelzo::kv627
