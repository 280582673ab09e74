/*
 * Keeps open TCP sockets by host and port so that commands can share them, with a variant that
 * speaks telnet. send finds or opens a connection, writes the bytes and looks for a login trigger
 * in the response buffer, which the socket's readyRead handler fills. A new connection enters the
 * pool once prepareSession has accepted it; a disconnect, a failed send, the idle sweep or an
 * explicit close takes it out again. The coroutines can outlive the pool, so after a wait they
 * check a QPointer to it before touching its members.
 */
#include "core/layout/exec/transports/connection_pool.h"

#include "core/common/error_text.h"
#include "core/common/lan_socket.h"
#include "core/common/signal_latch.h"
#include "core/common/socket_wait.h"
#include "core/common/telnet_filter.h"
#include "core/layout/exec/exec_errors.h"
#include "core/layout/exec/minimum_wait_timer.h"
#include "core/layout/exec/transports/tcp_payload.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>
#include <QDateTime>
#include <QDebug>
#include <QTcpSocket>

namespace kelzo::layout {

namespace {

// The socket is held by a QPointer because it can be deleted while this waits.
QCoro::Task<bool> poolWriteAndFlush(QPointer<QTcpSocket> socket, QByteArray bytes)
{
    if (!socket || socket->state() != QAbstractSocket::ConnectedState)
        co_return false;
    if (socket->write(bytes) != bytes.size())
        co_return false;
    // Hand the bytes to the system now rather than on the next turn of the loop.
    socket->flush();
    // The limit of 5000 ms applies to each wait, not to the whole write.
    while (socket && socket->bytesToWrite() > 0) {
        const SocketWaitEnd written = co_await waitBytesWritten(*socket, std::chrono::milliseconds(5000));
        if (written != SocketWaitEnd::reached)
            break;
    }
    // True means that the system took all the bytes and the connection still stands, not that the
    // device has read them.
    co_return socket && socket->bytesToWrite() == 0 && socket->state() == QAbstractSocket::ConnectedState;
}

QString poolQuoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

} // namespace

// Defined here, where TelnetFilter is a complete type, which deleting the entry's filter needs.
ConnectionPool::Entry::~Entry() = default;

ConnectionPool::ConnectionPool(QString name, PoolTimings timings, QObject *parent)
    : QObject(parent), m_name(std::move(name)), m_timings(std::move(timings))
{
    // A caller may bring its own clock; without one the wall clock in milliseconds is used.
    if (!m_timings.nowMs)
        m_timings.nowMs = [] { return QDateTime::currentMSecsSinceEpoch(); };
    m_sweep.setInterval(m_timings.sweepPeriodMs);
    connect(&m_sweep, &QTimer::timeout, this, &ConnectionPool::sweepIdle);
}

ConnectionPool::~ConnectionPool()
{
    m_sweep.stop();
    for (const auto &entry : std::as_const(m_entries)) {
        if (entry->socket) {
            // Aborting emits disconnected, whose handler would change m_entries during this loop,
            // so the handlers are detached first. The sockets are children of the pool and are
            // deleted with it.
            entry->socket->disconnect(this);
            entry->socket->abort();
        }
    }
}

qint64 ConnectionPool::now() const
{
    return m_timings.nowMs();
}

std::shared_ptr<ConnectionPool::Entry> ConnectionPool::find(const QString &key) const
{
    for (const auto &entry : m_entries)
        if (entry->key == key)
            return entry;
    return nullptr;
}

// Keeps the newest kBufferLimit characters, so trigger and pattern searches see the latest output
// and older text falls away.
void ConnectionPool::appendToBuffer(Entry &entry, const QString &text)
{
    entry.buffer += text;
    if (entry.buffer.size() > kBufferLimit)
        entry.buffer = entry.buffer.right(kBufferLimit);
}

void ConnectionPool::takeChunk(Entry &entry, const QByteArray &chunk)
{
    appendToBuffer(entry, QString::fromUtf8(chunk));
}

// Plain TCP has nothing to settle before use. An override that returns false makes openConnection
// give the socket up.
QCoro::Task<bool> ConnectionPool::prepareSession(std::shared_ptr<Entry>, SessionOptions)
{
    co_return true;
}

QCoro::Task<QTcpSocket *> ConnectionPool::getConnection(QString host, int port, SessionOptions options)
{
    const QString key = keyOf(host, port);
    // A pooled connection is handed out as it stands: the options, such as a ready pattern, take
    // effect only when a connection is opened.
    if (const auto entry = find(key)) {
        if (telnet())
            qInfo().noquote() << QStringLiteral("%1 %2: reusing existing connection").arg(m_name, key);
        co_return entry->socket.data();
    }
    if (const auto latch = m_connecting.value(key)) {
        // Another caller is connecting this key: share its outcome.
        QPointer<ConnectionPool> self(this);
        // Waiting for a signal that has already been emitted would not resume, hence the test
        // first.
        if (!latch->isReleased())
            co_await qCoro(latch.get(), &SignalLatch::released);
        if (!self)
            co_return nullptr;
        // Looked up again after the wait: a failed attempt registers no entry, so the waiting
        // callers get null as well.
        const auto entry = find(key);
        co_return entry ? entry->socket.data() : nullptr;
    }
    const auto latch = std::make_shared<SignalLatch>();
    // Entered before the first suspension, so a second caller for the same key finds the latch and
    // does not open another socket.
    m_connecting.insert(key, latch);
    QPointer<ConnectionPool> self(this);
    QTcpSocket *socket = co_await openConnection(host, port, options);
    if (!self) {
        // The map went with the pool, but the callers that wait on the latch still have to be
        // woken.
        latch->release();
        co_return nullptr;
    }
    // Removed before the release, so a caller that resumes finds either the entry or a free key,
    // not a finished attempt.
    m_connecting.remove(key);
    latch->release();
    co_return socket;
}

// The entry stays local to this coroutine until registerEntry, so find does not return a
// connection that is still being set up.
QCoro::Task<QTcpSocket *> ConnectionPool::openConnection(QString host, int port, SessionOptions options)
{
    QPointer<ConnectionPool> self(this);
    const QString key = keyOf(host, port);
    auto entry = std::make_shared<Entry>();
    entry->key = key;
    entry->host = host;
    entry->port = port;
    if (telnet()) {
        // Must exist before the first bytes arrive, since the telnet takeChunk uses it without a
        // test.
        entry->filter = std::make_unique<TelnetFilter>();
        const bool waitsForPrompt = options.readyPattern && !options.readyPattern->trimmed().isEmpty();
        qInfo().noquote() << QStringLiteral("%1 %2: opening new connection%3")
                                 .arg(m_name, key, waitsForPrompt ? QStringLiteral(" (will wait for ready pattern)")
                                                                  : QString());
    }
    // A device given by name is dialled at the first of its addresses that
    // takes a connection, within the one connect limit.
    const std::chrono::milliseconds limit(m_timings.connectTimeoutMs);
    const LanAddress found = co_await findLanAddress(host, quint16(port), limit);
    if (!self)
        co_return nullptr;
    if (!found.found()) {
        if (telnet())
            qInfo().noquote() << QStringLiteral("%1 failed to connect to %2: %3").arg(m_name, key, found.why);
        else
            qInfo().noquote() << QStringLiteral("Failed to connect to %1: %2").arg(key, found.why);
        co_return nullptr;
    }
    auto *socket = new QTcpSocket(this);
    reachDirectly(*socket);
    entry->socket = socket;
    socket->connectToHost(found.address, quint16(port));
    const SocketWaitEnd connectEnd = co_await waitConnected(*socket, connectTimeLeft(limit, found.spent));
    if (!self)
        co_return nullptr;
    // The socket may have been deleted during the wait, so the entry's pointer is tested before
    // the socket is asked for its error.
    if (connectEnd != SocketWaitEnd::reached || !entry->socket) {
        const QString why = entry->socket ? connectFailureText(connectEnd, *socket) : QStringLiteral("socket closed");
        if (telnet())
            qInfo().noquote() << QStringLiteral("%1 failed to connect to %2: %3").arg(m_name, key, why);
        else
            qInfo().noquote() << QStringLiteral("Failed to connect to %1: %2").arg(key, why);
        if (entry->socket)
            retire(socket);
        co_return nullptr;
    }
    // Turns off the system's gathering of small writes, so short commands go out without that
    // delay.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);

    // The handler lives as long as the socket; a weak pointer keeps it from holding a dropped
    // entry alive.
    const std::weak_ptr<Entry> weak = entry;
    connect(socket, &QTcpSocket::readyRead, this, [this, weak, socket] {
        const QByteArray chunk = socket->readAll();
        if (const auto e = weak.lock())
            takeChunk(*e, chunk);
    });
    connect(socket, &QTcpSocket::errorOccurred, this, [this, key, socket](QAbstractSocket::SocketError error) {
        // A close by the device is an ordinary end and is dealt with by the disconnected handler
        // below.
        if (error != QAbstractSocket::RemoteHostClosedError)
            qInfo().noquote() << QStringLiteral("%1 %2 read error: %3").arg(m_name, key, socket->errorString());
    });
    connect(socket, &QTcpSocket::disconnected, this, [this, key, socket] {
        // Before registration this finds nothing and stays silent; the state test after
        // prepareSession catches such a close.
        if (dropEntry(key, socket))
            Q_EMIT changed();
    });
    // Bytes that came in before the handler was attached had their readyRead already and would
    // otherwise lie unread until more arrive.
    if (socket->bytesAvailable() > 0)
        takeChunk(*entry, socket->readAll());

    const bool usable = co_await prepareSession(entry, options);
    if (!self)
        co_return nullptr;
    // prepareSession may have waited a good while, so the connection is checked again before it is
    // pooled.
    if (!usable || !entry->socket || entry->socket->state() != QAbstractSocket::ConnectedState) {
        // A refusal has logged its own reason, so this line covers just a session that was
        // accepted and then lost.
        if (usable)
            qInfo().noquote() << QStringLiteral("%1 %2: the device closed the connection before it was used")
                                     .arg(m_name, key);
        if (entry->socket)
            retire(entry->socket);
        co_return nullptr;
    }
    registerEntry(entry);
    co_return socket;
}

void ConnectionPool::registerEntry(const std::shared_ptr<Entry> &entry)
{
    // Without this stamp the next sweep could take the new connection for an idle one.
    entry->lastActivityMs = now();
    m_entries.append(entry);
    if (!m_sweep.isActive())
        m_sweep.start();
    Q_EMIT changed();
}

bool ConnectionPool::dropEntry(const QString &key, const QTcpSocket *socket)
{
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        // The socket is compared as well, so a late signal from an old socket cannot remove a
        // newer connection to the same address. It is not closed here: that is left to retire.
        if (m_entries[i]->key == key && m_entries[i]->socket == socket) {
            m_entries.removeAt(i);
            stopSweepWhenEmpty();
            return true;
        }
    }
    return false;
}

// Closes a socket that has left the pool and deletes it afterwards. The caller takes the entry out
// itself, because detaching the pool's handlers means no drop and no changed signal follow from
// the close.
void ConnectionPool::retire(QTcpSocket *socket)
{
    if (!socket)
        return;
    socket->disconnect(this);
    // A socket that is already closed emits no further disconnected, so it is scheduled for
    // deletion here.
    if (socket->state() == QAbstractSocket::UnconnectedState) {
        socket->deleteLater();
        return;
    }
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    // Bytes still waiting are written before the connection closes, which abort would discard.
    socket->disconnectFromHost();
    if (socket->state() == QAbstractSocket::UnconnectedState) {
        socket->deleteLater();
        return;
    }
    // A peer that never finishes the close is cut off.
    QTimer::singleShot(1000, socket, [socket] {
        socket->abort();
        socket->deleteLater();
    });
}

void ConnectionPool::stopSweepWhenEmpty()
{
    if (m_entries.isEmpty())
        m_sweep.stop();
}

// Returns false when connecting or writing fails and throws TcpReauthException when the device
// asks for a login. The two differ for the pool: a failed write drops the connection, a login
// demand keeps it.
QCoro::Task<bool> ConnectionPool::send(QString host, int port, QByteArray bytes, std::optional<QString> reauthTrigger,
                                       int waitMs, SessionOptions options)
{
    QPointer<ConnectionPool> self(this);
    const QString key = keyOf(host, port);
    // Passed along so that the telnet prepareSession can notice the trigger while it waits for the
    // prompt.
    options.reauthTrigger = reauthTrigger;
    QPointer<QTcpSocket> socket = co_await getConnection(host, port, options);
    if (!self || !socket)
        co_return false;
    const bool hasTrigger = reauthTrigger && !reauthTrigger->isEmpty();
    // Looks the entry up on each call, since it can vanish during a wait. It reads reauthTrigger
    // without a test, so it may be called only when hasTrigger holds.
    const auto triggerSeen = [&] {
        const auto entry = find(key);
        if (!entry || entry->buffer.isEmpty())
            return false;
        const QString text = telnet() && options.stripAnsi ? stripAnsiEscapes(entry->buffer) : entry->buffer;
        return matchesReauthTrigger(text, *reauthTrigger);
    };
    try {
        // Output that is already in the buffer counts: a device sitting at its login prompt does
        // not get the command first.
        if (hasTrigger && triggerSeen()) {
            if (telnet())
                qInfo().noquote() << QStringLiteral("%1 %2: reauth trigger seen in buffer before send (pattern=%3) -> "
                                                    "throwing so reauth runs first")
                                         .arg(m_name, key, poolQuoted(*reauthTrigger));
            throw TcpReauthException(host, port, QStringLiteral("Reauth trigger seen before send (run login first)"));
        }
        if (telnet())
            qInfo().noquote() << QStringLiteral("%1 %2: sending %3 bytes (payload)").arg(m_name, key).arg(bytes.size());
        const bool written = co_await poolWriteAndFlush(socket, bytes);
        if (!self)
            co_return false;
        // Thrown to the handler below, so that logging and dropping the connection happen in one
        // place.
        if (!written)
            throw KelzoException(socket ? socket->errorString() : QStringLiteral("the connection closed"));
        if (const auto entry = find(key))
            entry->lastActivityMs = now();
        if (hasTrigger && find(key)) {
            if (telnet())
                qInfo().noquote() << QStringLiteral("%1 %2: waiting %3ms then checking response for reauth trigger %4")
                                         .arg(m_name, key)
                                         .arg(waitMs)
                                         .arg(poolQuoted(*reauthTrigger));
            // The reply arrives through the readyRead handler while this coroutine sleeps.
            co_await waitAtLeast(waitMs);
            if (!self)
                co_return false;
            if (triggerSeen()) {
                if (telnet())
                    qInfo().noquote() << QStringLiteral("%1 %2: reauth trigger seen in response after send -> throwing "
                                                        "so reauth runs on retry")
                                             .arg(m_name, key);
                throw TcpReauthException(host, port, QStringLiteral("Reauth trigger pattern matched in response"));
            }
        }
        co_return true;
    } catch (const TcpReauthException &) {
        throw;
    } catch (const std::exception &e) {
        const QString why = errorText(e);
        if (telnet())
            qInfo().noquote() << QStringLiteral("%1 send to %2: %3").arg(m_name, key, why);
        else
            qInfo().noquote() << QStringLiteral("Failed to send data to %1: %2").arg(key, why);
    }
    // When the disconnected handler has already removed the entry, dropEntry returns false and
    // changed is not emitted twice.
    if (self && dropEntry(key, socket)) {
        retire(socket);
        Q_EMIT changed();
    }
    co_return false;
}

// Polls the response buffer until the pattern shows up or the time is over. The time spent on
// connecting counts towards the limit.
QCoro::Task<bool> ConnectionPool::waitForPattern(QString host, int port, QString pattern, bool require, bool stripAnsi,
                                                 int timeoutMs, SessionOptions options)
{
    QPointer<ConnectionPool> self(this);
    // A missing prompt must not close the connection here, as its output is what this method wants
    // to read.
    options.requireReady = false;
    options.stripAnsi = false;
    QElapsedTimer waited;
    waited.start();
    // The result is not needed: without a connection the buffer reads as empty and the loop runs
    // until its limit.
    co_await getConnection(host, port, options);
    while (self) {
        QString text = peekResponseBuffer(host, port);
        if (stripAnsi && !text.isEmpty())
            text = stripAnsiEscapes(text);
        if (matchesPattern(text, pattern))
            co_return true;
        // Tested after the match, so the buffer is looked at once even with a timeout of 0.
        if (waited.elapsed() >= timeoutMs)
            break;
        co_await QCoro::sleepFor(std::chrono::milliseconds(m_timings.pollMs));
    }
    // An optional pattern that did not appear still counts as success.
    co_return !require;
}

std::optional<QString> ConnectionPool::getRecentResponse(const QString &host, int port) const
{
    const auto entry = find(keyOf(host, port));
    if (!entry || entry->buffer.isEmpty())
        return std::nullopt;
    return entry->buffer.right(kBufferLimit);
}

QString ConnectionPool::peekResponseBuffer(const QString &host, int port) const
{
    const auto entry = find(keyOf(host, port));
    return entry ? entry->buffer : QString();
}

void ConnectionPool::clearResponseBuffer(const QString &host, int port)
{
    if (const auto entry = find(keyOf(host, port))) {
        entry->buffer.clear();
        Q_EMIT changed();
    }
}

std::optional<QString> ConnectionPool::getReauthMacroId(const QString &host, int port) const
{
    return m_macroIds.value(keyOf(host, port));
}

void ConnectionPool::setReauthMacroId(const QString &host, int port, std::optional<QString> macroId)
{
    // The ids are kept apart from the entries, so they outlast a closed connection and apply to
    // the next one to that address.
    if (macroId)
        m_macroIds.insert(keyOf(host, port), macroId);
    else
        m_macroIds.remove(keyOf(host, port));
    Q_EMIT changed();
}

void ConnectionPool::closeConnection(const QString &host, int port)
{
    const QString key = keyOf(host, port);
    if (const auto entry = find(key)) {
        // The local entry keeps the socket pointer available for retire after the pool has let go
        // of it.
        dropEntry(key, entry->socket);
        retire(entry->socket);
    }
    stopSweepWhenEmpty();
    Q_EMIT changed();
}

void ConnectionPool::noteLayoutUser(const QString &host, int port, qint64 layoutDeviceId)
{
    m_layoutUsers[keyOf(host, port)].insert(layoutDeviceId);
}

void ConnectionPool::closeForLayout(qint64 layoutDeviceId)
{
    bool closed = false;
    for (auto it = m_layoutUsers.begin(); it != m_layoutUsers.end();) {
        // Skips addresses this layout did not use or that others still use. With users 3 and 7,
        // closing for 3 leaves the connection to 7; closing for 7 then ends it.
        if (!it->remove(layoutDeviceId) || !it->isEmpty()) {
            ++it;
            continue;
        }
        if (const auto entry = find(it.key())) {
            dropEntry(it.key(), entry->socket);
            retire(entry->socket);
            closed = true;
        }
        it = m_layoutUsers.erase(it);
    }
    if (!closed)
        return;
    stopSweepWhenEmpty();
    Q_EMIT changed();
}

void ConnectionPool::closeAll()
{
    // The copy keeps the entries alive once the list is emptied, so their sockets can still be
    // retired.
    const auto entries = m_entries;
    m_entries.clear();
    m_layoutUsers.clear();
    for (const auto &entry : entries)
        retire(entry->socket);
    m_sweep.stop();
    Q_EMIT changed();
}

QList<QPair<QString, ConnectionStatus>> ConnectionPool::getConnectionStatuses() const
{
    QList<QPair<QString, ConnectionStatus>> statuses;
    for (const auto &entry : m_entries)
        statuses.append({entry->key,
                         ConnectionStatus{entry->host, entry->port, true, entry->lastActivityMs, m_macroIds.value(entry->key)}});
    return statuses;
}

// Idle means without a successful write: sending renews the stamp, data coming in does not. With a
// limit of 300000 ms and a clock at 1000000, an entry last used at 699999 is closed and one at
// 700000 stays.
void ConnectionPool::sweepIdle()
{
    const qint64 cutoff = now() - m_timings.idleLimitMs;
    // Collected first, because removing entries while looping over the same list would upset the
    // iteration.
    QList<std::shared_ptr<Entry>> idle;
    for (const auto &entry : std::as_const(m_entries))
        if (entry->lastActivityMs < cutoff)
            idle.append(entry);
    for (const auto &entry : std::as_const(idle)) {
        m_entries.removeOne(entry);
        retire(entry->socket);
    }
    if (!idle.isEmpty())
        Q_EMIT changed();
    stopSweepWhenEmpty();
}

ConnectionManager::ConnectionManager(PoolTimings timings, QObject *parent)
    : ConnectionPool(QStringLiteral("ConnectionManager"), std::move(timings), parent)
{
}

TelnetConnectionManager::TelnetConnectionManager(PoolTimings timings, QObject *parent)
    : ConnectionPool(QStringLiteral("TelnetConnectionManager"), std::move(timings), parent)
{
}

void TelnetConnectionManager::takeChunk(Entry &entry, const QByteArray &chunk)
{
    // Splits the stream into option negotiation and text, so that the buffer receives the text
    // alone.
    entry.filter->processChunk(chunk);
    // Answered at once, since a device may hold its prompt back until its options are settled.
    const QByteArray replies = entry.filter->takeReplies();
    if (!replies.isEmpty() && entry.socket) {
        entry.socket->write(replies);
        entry.socket->flush();
    }
    const QByteArray data = entry.filter->takeData();
    if (!data.isEmpty())
        appendToBuffer(entry, QString::fromUtf8(data));
}

// Runs in two stages: it lets the negotiation go quiet, then waits for the ready pattern if there
// is one. The shared entry keeps filter and buffer alive meanwhile, although the pool does not
// list it yet.
QCoro::Task<bool> TelnetConnectionManager::prepareSession(std::shared_ptr<Entry> entry, SessionOptions options)
{
    QPointer<ConnectionPool> self(this);
    const PoolTimings &t = timings();
    // Let the option negotiation settle.
    QElapsedTimer settling;
    settling.start();
    while (settling.elapsed() < t.settleMaxMs) {
        co_await QCoro::sleepFor(std::chrono::milliseconds(t.pollMs));
        if (!self)
            co_return false;
        const TelnetFilter &filter = *entry->filter;
        // Ends early once something has arrived and the negotiation, if any, has been quiet for
        // settleQuietMs. A silent device uses up settleMaxMs, which is no failure.
        if (filter.receivedAny()
            && (!filter.sawNegotiation() || filter.msSinceLastNegotiation() >= t.settleQuietMs))
            break;
    }

    const QString pattern = options.readyPattern.value_or(QString()).trimmed();
    if (pattern.isEmpty())
        co_return true;
    const QString trigger = options.reauthTrigger.value_or(QString()).trimmed();
    const int timeoutMs = options.promptTimeoutMs.value_or(t.defaultPromptMs);
    const QString where = name() + QLatin1Char(' ') + entry->key;
    qInfo().noquote() << QStringLiteral("%1: waiting for ready %2 or reauth %3 (timeout %4s)")
                             .arg(where, poolQuoted(pattern), poolQuoted(trigger.isEmpty() ? QStringLiteral("n/a") : trigger))
                             .arg(timeoutMs / 1000);
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < timeoutMs) {
        const QString buffer = entry->buffer;
        // Tested before the ready pattern, so output that holds both refuses the connection.
        if (!trigger.isEmpty() && !buffer.isEmpty()
            && matchesReauthTrigger(options.stripAnsi ? stripAnsiEscapes(buffer) : buffer, trigger)) {
            qInfo().noquote() << QStringLiteral("%1: reauth trigger seen %2 (before ready) -> closing connection so "
                                                "reauth runs")
                                     .arg(where, poolQuoted(trigger));
            co_return false;
        }
        const QString text = options.stripAnsi ? stripAnsiEscapes(buffer) : buffer;
        // A plain search that ignores case, not a regular expression: "login:" is found in "LOGIN:
        // ".
        if (text.toLower().contains(pattern.toLower())) {
            qInfo().noquote() << QStringLiteral("%1: ready pattern seen %2").arg(where, poolQuoted(pattern));
            co_return true;
        }
        co_await QCoro::sleepFor(std::chrono::milliseconds(t.pollMs));
        if (!self)
            co_return false;
    }
    // Running out of time refuses the connection only when the prompt is required; openConnection
    // then retires the socket.
    if (options.requireReady) {
        qInfo().noquote() << QStringLiteral("%1: ready pattern %2 not seen within %3s, closing connection (will not send)")
                                 .arg(where, poolQuoted(pattern))
                                 .arg(timeoutMs / 1000);
        co_return false;
    }
    qInfo().noquote() << QStringLiteral("%1: ready pattern %2 not seen within %3s, proceeding anyway (requireReady=false)")
                             .arg(where, poolQuoted(pattern))
                             .arg(timeoutMs / 1000);
    co_return true;
}

} // namespace kelzo::layout
