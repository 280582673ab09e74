#include "core/common/line_session.h"
#include "core/common/detach.h"
#include "core/common/lan_socket.h"
#include "core/common/signal_latch.h"

#include <QCoro/QCoroSignal>
#include <QDebug>
#include <algorithm>

namespace kelzo {

LineSession::LineSession(std::unique_ptr<ReplyFramer> framer, QString logPrefix, QObject *parent)
    : QObject(parent), m_framer(std::move(framer)), m_prefix(std::move(logPrefix))
{
    m_connectTimer.setSingleShot(true);
    m_retryTimer.setSingleShot(true);
    m_quietTimer.setSingleShot(true);
    m_greetingTimer.setSingleShot(true);
    m_replyTimer.setSingleShot(true);
    m_queueTimer.setSingleShot(true);
    m_clock.start();
    connect(&m_connectTimer, &QTimer::timeout, this, [this] {
        const QAbstractSocket::SocketState state = m_socket ? m_socket->state() : QAbstractSocket::ConnectingState;
        onLost(state == QAbstractSocket::HostLookupState ? QStringLiteral("the host name was not found within the time-out")
                                                         : QStringLiteral("no connection within the time-out"),
               connectGivenUpIn(state));
    });
    connect(&m_retryTimer, &QTimer::timeout, this, [this] { connectNow(); });
    connect(&m_quietTimer, &QTimer::timeout, this, [this] { becomeReady(); });
    connect(&m_greetingTimer, &QTimer::timeout, this,
            [this] { onLost(QStringLiteral("no greeting within the time-out"), PeerFailure::silent); });
    connect(&m_replyTimer, &QTimer::timeout, this, &LineSession::onReplyOverdue);
    connect(&m_queueTimer, &QTimer::timeout, this, &LineSession::expireQueue);
}

LineSession::~LineSession()
{
    close();
}

void LineSession::setTarget(const QString &host, quint16 port)
{
    m_host = host;
    m_port = port;
}

void LineSession::setReconnectEnabled(bool enabled)
{
    m_reconnect = enabled;
    if (!enabled)
        m_retryTimer.stop();
}

bool LineSession::isConnected() const
{
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

void LineSession::connectNow()
{
    if (!m_reconnect || m_socket || m_host.isEmpty())
        return;
    m_retryTimer.stop();
    qInfo().noquote() << m_prefix + QStringLiteral("connecting to ") + m_host + QLatin1Char(':') + QString::number(m_port);
    QTcpSocket *socket = m_makeSocket ? m_makeSocket(this) : new QTcpSocket(this);
    m_socket = socket;
    m_lastFailure = PeerFailure::none;
    m_telnet = std::make_unique<TelnetFilter>();
    m_buffer.clear();
    m_greeted = false;
    m_ready = false;
    connect(socket, &QTcpSocket::connected, this, &LineSession::onConnected);
    connect(socket, &QTcpSocket::readyRead, this, &LineSession::onData);
    connect(socket, &QTcpSocket::errorOccurred, this, [this, socket](QAbstractSocket::SocketError) {
        if (socket == m_socket)
            onLost(socket->errorString(), peerFailureOf(socket->error()));
    });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
        if (socket == m_socket)
            onLost(QStringLiteral("the connection was closed"), PeerFailure::reset);
    });
    // Qt leaves a failed connect unconnected before it reports the error; a
    // connect given up from outside (the socket aborted) reports none.
    connect(socket, &QTcpSocket::stateChanged, this, [this, socket](QAbstractSocket::SocketState state) {
        if (socket != m_socket || state != QAbstractSocket::UnconnectedState || !m_connectTimer.isActive())
            return;
        if (socket->error() == QAbstractSocket::UnknownSocketError)
            onLost(QStringLiteral("the connection was given up"), PeerFailure::none);
        else
            onLost(socket->errorString(), peerFailureOf(socket->error()));
    });
    const quint64 attempt = ++m_attempt;
    if (findsAddressFirst(*socket, m_host)) {
        detach(dialName(socket, attempt), m_prefix + QStringLiteral("connecting to ") + m_host);
        return;
    }
    m_connectTimer.start(m_timing.connect_ms);
    socket->connectToHost(m_host, m_port);
}

QCoro::Task<> LineSession::dialName(QPointer<QTcpSocket> socket, quint64 attempt)
{
    // A name is dialled at the first of its addresses that takes a
    // connection, all within the one connect limit.
    QPointer<LineSession> self(this);
    const std::chrono::milliseconds limit(m_timing.connect_ms);
    const LanAddress found = co_await findLanAddress(m_host, m_port, limit);
    if (!self || attempt != m_attempt || !socket || socket != m_socket)
        co_return;
    if (!found.found()) {
        onLost(found.why, found.failure);
        co_return;
    }
    m_connectTimer.start(int(connectTimeLeft(limit, found.spent).count()));
    socket->connectToHost(found.address, m_port);
}

void LineSession::onConnected()
{
    m_connectTimer.stop();
    if (m_timing.greeting_ms > 0 && !m_greeted)
        m_greetingTimer.start(m_timing.greeting_ms);
    qInfo().noquote() << m_prefix + QStringLiteral("connected to ") + m_socket->peerAddress().toString() + QLatin1Char(':')
                             + QString::number(m_socket->peerPort());
    Q_EMIT connectionChanged(true);
}

void LineSession::onLost(const QString &why, PeerFailure failure, Redial redial)
{
    ++m_attempt;
    m_lastFailure = failure;
    m_connectTimer.stop();
    m_quietTimer.stop();
    m_greetingTimer.stop();
    m_replyTimer.stop();
    const bool hadGreeted = m_greeted;
    const bool wasConnected = m_greeted || isConnected();
    if (QTcpSocket *socket = m_socket) {
        m_socket = nullptr;
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
    qInfo().noquote() << m_prefix + QStringLiteral("connection error: ") + why;
    m_greeted = false;
    m_ready = false;
    m_buffer.clear();
    m_unsent.clear();
    // The command on the wire never got its reply: it goes first once the
    // device greets again, so a greeting is never taken for a reply. One that
    // was on the wire twice already is not tried again.
    std::optional<Command> lost = std::exchange(m_inFlight, std::nullopt);
    if (lost && lost->sends < 2) {
        m_queue.prepend(*lost);
        lost.reset();
        armQueueTimer();
    }
    // A session that worked is dialled again at once when asked; a failed attempt waits.
    if (redial == Redial::now)
        scheduleReconnect(0);
    else
        scheduleReconnect(hadGreeted && m_timing.redial_ms >= 0 ? m_timing.redial_ms : m_timing.reconnect_ms);
    QPointer<LineSession> self(this);
    if (wasConnected)
        Q_EMIT connectionChanged(false);
    if (!self)
        return;
    if (lost) {
        failCommand(*lost, CommandFailure::dropped, QStringLiteral("the connection dropped twice before its reply"));
        if (!self)
            return;
    }
    Q_EMIT dropped(why, hadGreeted);
}

void LineSession::scheduleReconnect(int after_ms)
{
    if (m_reconnect)
        m_retryTimer.start(after_ms);
}

void LineSession::close()
{
    ++m_attempt;
    m_reconnect = false;
    m_lastFailure = PeerFailure::none;
    m_retryTimer.stop();
    m_connectTimer.stop();
    m_quietTimer.stop();
    m_greetingTimer.stop();
    m_replyTimer.stop();
    m_queueTimer.stop();
    if (QTcpSocket *socket = m_socket) {
        m_socket = nullptr;
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
    m_queue.clear();
    m_inFlight.reset();
    m_buffer.clear();
    m_unsent.clear();
    m_greeted = false;
    m_ready = false;
}

void LineSession::onData()
{
    if (!m_socket)
        return;
    m_telnet->processChunk(m_socket->readAll());
    if (const QByteArray answers = m_telnet->takeReplies(); !answers.isEmpty())
        m_socket->write(answers);
    QByteArray data = m_telnet->takeData();
    // Telnet sends a bare CR as CR NUL; no device text holds a NUL.
    data.replace('\0', QByteArray());
    if (m_inFlight)
        m_replyChars += data.size();
    m_buffer += QString::fromLatin1(data);
    QPointer<LineSession> self(this);
    process();
    if (self && m_ready && m_inFlight && m_buffer.size() > m_timing.replyMax_chars)
        giveUpReply(QStringLiteral("its reply went on past %1 characters").arg(m_timing.replyMax_chars), CommandFailure::tooLong);
}

void LineSession::process()
{
    QPointer<LineSession> self(this);
    if (!m_greeted) {
        const ReplyFramer::Greeting greeting = m_framer->readGreeting(m_buffer);
        if (!greeting.seen)
            return;
        m_greeted = true;
        m_greetingTimer.stop();
        m_buffer.remove(0, greeting.consumed);
        qInfo().noquote() << m_prefix + QStringLiteral("greeting recognised");
        Q_EMIT greeted();
        if (!self)
            return;
        if (m_pairing == Pairing::unpaired) {
            becomeReady();
            if (!self)
                return;
        } else {
            if (greeting.ready) {
                becomeReady();
            } else {
                m_settleBy_ms = m_clock.elapsed() + std::max(0, m_timing.greetingSettle_ms);
                m_quietTimer.start(std::min(m_timing.greetingQuiet_ms, std::max(0, m_timing.greetingSettle_ms)));
            }
            return;
        }
    }
    if (m_pairing == Pairing::unpaired) {
        // Every reply in the input, in its order; the rest waits for more.
        while (m_socket) {
            const std::optional<ReplyFramer::Cut> cut = m_framer->cutReply(m_buffer);
            if (!cut)
                return;
            if (cut->consumed <= 0)
                return;
            const QString reply = m_buffer.mid(cut->replyStart, cut->replyEnd - cut->replyStart);
            m_buffer.remove(0, cut->consumed);
            // A cut without a reply drops text that starts none.
            if (reply.isEmpty())
                continue;
            Q_EMIT received(reply);
            if (!self)
                return;
        }
        return;
    }
    // One cut per pass; what follows the prompt waits in the buffer.
    while (const std::optional<ReplyFramer::Cut> cut = m_framer->cutReply(m_buffer)) {
        const QString reply = m_buffer.mid(cut->replyStart, cut->replyEnd - cut->replyStart);
        m_buffer.remove(0, cut->consumed);
        if (!m_ready) {
            // The prompt that ends a greeting.
            m_quietTimer.stop();
            becomeReady();
            return;
        }
        if (!m_inFlight)
            continue; // a prompt nobody asked for
        m_replyTimer.stop();
        noteProgress();
        const Command command = *std::exchange(m_inFlight, std::nullopt);
        Q_EMIT replied(command.text, reply);
        if (!self)
            return;
        Q_EMIT finished(command.ticket, true);
        if (!self)
            return;
        pump();
        return;
    }
    // A greeting goes on until the device keeps quiet a moment, but not past
    // its settling time: a device that talks on for ever still gets commands.
    if (!m_ready && !m_buffer.isEmpty() && m_quietTimer.isActive())
        m_quietTimer.start(int(std::clamp<qint64>(m_settleBy_ms - m_clock.elapsed(), 0, m_timing.greetingQuiet_ms)));
}

void LineSession::becomeReady()
{
    if (m_ready || !m_greeted)
        return;
    m_ready = true;
    if (m_pairing == Pairing::unpaired) {
        for (const QString &text : std::exchange(m_unsent, {}))
            sendText(text);
        return;
    }
    pump();
}

bool LineSession::send(const QString &text)
{
    if (!m_socket) {
        qInfo().noquote() << m_prefix + QStringLiteral("not connected, not sent: ") + text.trimmed();
        return false;
    }
    if (!m_ready)
        m_unsent << text;
    else
        sendText(text);
    return true;
}

void LineSession::sendText(const QString &text)
{
    qInfo().noquote() << m_prefix + QStringLiteral("TX: ") + text.trimmed();
    m_socket->write(text.toLatin1());
}

LineSession::Ticket LineSession::write(const QString &command)
{
    const Ticket ticket = ++m_lastTicket;
    m_queue.enqueue({command, ticket, 0, m_clock.elapsed()});
    if (m_inFlight || !m_ready) {
        qInfo().noquote() << m_prefix + QStringLiteral("TX queued (%1): ").arg(m_queue.size()) + command;
        armQueueTimer();
        if (!m_socket)
            connectNow();
        return ticket;
    }
    pump();
    return ticket;
}

bool LineSession::isPending(Ticket ticket) const
{
    return isOnWire(ticket)
        || std::any_of(m_queue.cbegin(), m_queue.cend(), [ticket](const Command &queued) { return queued.ticket == ticket; });
}

bool LineSession::withdraw(Ticket ticket)
{
    for (qsizetype i = 0; i < m_queue.size(); ++i) {
        if (m_queue.at(i).ticket != ticket)
            continue;
        const Command command = m_queue.takeAt(i);
        qInfo().noquote() << m_prefix + QStringLiteral("taken back before it was sent: ") + command.text;
        armQueueTimer();
        QPointer<LineSession> self(this);
        Q_EMIT finished(ticket, false);
        if (self && isIdle())
            Q_EMIT idle();
        return true;
    }
    return false;
}

void LineSession::pump()
{
    if (m_inFlight || !m_ready || !m_socket)
        return;
    if (m_queue.isEmpty()) {
        m_queueTimer.stop();
        Q_EMIT idle();
        return;
    }
    sendNow(m_queue.dequeue());
    armQueueTimer();
}

void LineSession::sendNow(Command command)
{
    ++command.sends;
    m_inFlight = command;
    // Whatever came before the command is no part of its reply.
    m_buffer.clear();
    qInfo().noquote() << m_prefix + QStringLiteral("TX: ") + command.text;
    noteProgress();
    m_sentAt_ms = m_progress_ms;
    m_replyChars = 0;
    m_replySpanChars = 0;
    m_replyTimer.start(m_timing.reply_ms);
    m_socket->write((command.text + QStringLiteral("\r\n")).toUtf8());
    Q_EMIT wrote(command.ticket);
}

void LineSession::onReplyOverdue()
{
    if (!m_inFlight)
        return;
    // A reply still coming at a steady pace gets another span, up to the longest.
    const qint64 left_ms = m_sentAt_ms + m_timing.replyLongest_ms - m_clock.elapsed();
    if (m_replyChars - m_replySpanChars >= std::max(1, m_timing.replyProgress_chars) && left_ms > 0) {
        m_replySpanChars = m_replyChars;
        noteProgress();
        armQueueTimer();
        m_replyTimer.start(int(std::min<qint64>(m_timing.reply_ms, left_ms)));
        return;
    }
    if (left_ms <= 0) {
        giveUpReply(QStringLiteral("its reply still went on %1 ms after it was sent").arg(m_timing.replyLongest_ms),
                    CommandFailure::tooLong);
        return;
    }
    giveUpReply(QStringLiteral("no whole reply, and under %1 characters of it in the last %2 ms")
                    .arg(m_timing.replyProgress_chars)
                    .arg(m_timing.reply_ms),
                CommandFailure::overdue);
}

void LineSession::giveUpReply(const QString &why, CommandFailure failure)
{
    const Command overdue = *std::exchange(m_inFlight, std::nullopt);
    // What the device still sends belongs to the failed command: the
    // connection goes, and the next one starts with a greeting. It is
    // dialled again at once.
    QPointer<LineSession> self(this);
    onLost(QStringLiteral("the reply to ") + overdue.text + QStringLiteral(" did not end in time"), PeerFailure::tooSlow,
           Redial::now);
    if (!self)
        return;
    failCommand(overdue, failure, why);
    if (self && isIdle())
        Q_EMIT idle();
}

void LineSession::failCommand(const Command &command, CommandFailure failure, const QString &why)
{
    qInfo().noquote() << m_prefix + QStringLiteral("failed: ") + command.text + QStringLiteral(" (") + why + QLatin1Char(')');
    QPointer<LineSession> self(this);
    Q_EMIT failed(command.text, failure);
    if (self)
        Q_EMIT finished(command.ticket, false);
}

void LineSession::armQueueTimer()
{
    if (m_queue.isEmpty()) {
        m_queueTimer.stop();
        return;
    }
    // The first in the queue was written first (a command sent again goes
    // to the front, and it is older still).
    m_queueTimer.start(int(std::max<qint64>(0, queuedSince(m_queue.head()) + m_timing.queue_ms - m_clock.elapsed())));
}

void LineSession::expireQueue()
{
    QPointer<LineSession> self(this);
    while (self && !m_queue.isEmpty() && m_clock.elapsed() - queuedSince(m_queue.head()) >= m_timing.queue_ms) {
        const Command stale = m_queue.dequeue();
        // One the connection dropped under went once, and may have been carried out.
        if (stale.sends > 0)
            failCommand(stale, CommandFailure::dropped,
                        QStringLiteral("the connection dropped before its reply and was not back within %1 ms").arg(m_timing.queue_ms));
        else
            failCommand(stale, CommandFailure::notSent, QStringLiteral("not sent within %1 ms").arg(m_timing.queue_ms));
    }
    if (!self)
        return;
    armQueueTimer();
    if (isIdle())
        Q_EMIT idle();
}

QCoro::Task<bool> LineSession::request(QString command, int queue_ms)
{
    QPointer<LineSession> self(this);
    // The latch lives in this frame, so a signal queued as the wait ends goes with it.
    SignalLatch ended;
    SignalLatch onWire;
    bool answered = false;
    Ticket ticket = 0;
    QObject::connect(this, &LineSession::finished, &ended, [&](Ticket done, bool replied) {
        if (done != ticket)
            return;
        answered = replied;
        ended.release();
        onWire.release();
    });
    QObject::connect(this, &LineSession::wrote, &onWire, [&](Ticket sent) {
        if (sent == ticket)
            onWire.release();
    });
    QObject::connect(this, &QObject::destroyed, &ended, [&] {
        ended.release();
        onWire.release();
    });
    ticket = write(command);
    if (!isOnWire(ticket))
        co_await qCoro(&onWire, &SignalLatch::released, std::chrono::milliseconds(std::max(0, queue_ms)));
    if (!self)
        co_return false;
    if (ended.isReleased())
        co_return answered;
    if (withdraw(ticket))
        co_return false;
    // On the wire: its reply or its deadline ends it, however long a reply
    // that keeps coming takes; `close` ends it without a word.
    while (self && !ended.isReleased() && isPending(ticket))
        co_await qCoro(&ended, &SignalLatch::released, std::chrono::milliseconds(std::max(1, m_timing.reply_ms)));
    co_return self && answered;
}

QCoro::Task<bool> LineSession::waitGreeted(int timeout_ms)
{
    QPointer<LineSession> self(this);
    if (m_greeted)
        co_return true;
    // The latch lives in this frame, so a signal queued as the wait ends goes with it.
    SignalLatch ended;
    const auto end = [&ended] { ended.release(); };
    QObject::connect(this, &LineSession::greeted, &ended, end);
    QObject::connect(this, &LineSession::dropped, &ended, end);
    QObject::connect(this, &QObject::destroyed, &ended, end);
    co_await qCoro(&ended, &SignalLatch::released, std::chrono::milliseconds(timeout_ms));
    co_return self && m_greeted;
}

QCoro::Task<bool> LineSession::waitIdle(int timeout_ms)
{
    QPointer<LineSession> self(this);
    if (isIdle())
        co_return true;
    const bool arrived = co_await signalWithin(this, &LineSession::idle, timeout_ms);
    co_return self && arrived;
}

} // namespace kelzo
