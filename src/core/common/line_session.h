#pragma once

// One TCP session to a device's command line: connects and reconnects, waits
// for the device's greeting, keeps one command on the wire and cuts the input
// into replies with a framer the device family gives. Telnet option requests
// are refused and never reach a reply; input is read as Latin-1. A device that
// does not pair replies with commands gets the unpaired mode: writes go as
// soon as it greeted, and each reply is announced on its own.
//
// Every command ends: it is answered, or it is failed when it did not go on
// the wire in time or got no whole reply within its deadline; a command
// whose reply is overdue also ends the connection, which is opened again, so
// the commands behind it go on.
#include "core/common/peer_failure.h"
#include "core/common/telnet_filter.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QQueue>
#include <QString>
#include <QStringList>
#include <QTcpSocket>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

namespace kelzo {

// Where replies end in a device's input.
class ReplyFramer
{
public:
    virtual ~ReplyFramer() = default;
    struct Cut
    {
        // The reply is the text from `replyStart` to `replyEnd`; the text up to `consumed` is used up.
        qsizetype replyEnd = 0;
        qsizetype consumed = 0;
        qsizetype replyStart = 0;
    };
    // The first complete reply in `buffer`.
    virtual std::optional<Cut> cutReply(const QString &buffer) const = 0;
    struct Greeting
    {
        bool seen = false;
        // The greeting ended with a prompt: commands may go at once.
        bool ready = false;
        // Text up to here belongs to the greeting.
        qsizetype consumed = 0;
    };
    virtual Greeting readGreeting(const QString &buffer) const = 0;
};

// Why a command got no reply.
enum class CommandFailure {
    // It did not go on the wire in time (no connection, or the commands before it).
    notSent,
    // It went, and its reply did not end within its deadline.
    overdue,
    // The connection dropped under it, and again after it went once more,
    // or it was not back in time to send it again.
    dropped,
    // Its reply went on past the longest a reply may be.
    tooLong,
};

class LineSession : public QObject
{
    Q_OBJECT
public:
    struct Timing
    {
        int connect_ms = 5000;
        int reconnect_ms = 5000;
        // After a greeting without a prompt, commands go once the device kept quiet this long.
        int greetingQuiet_ms = 1000;
        // After a greeted session dropped, the next attempt goes this much
        // later; below 0 it waits `reconnect_ms`, as after a failed attempt.
        int redial_ms = -1;
        // A connection that has not greeted this long after it opened is
        // dropped as a failed attempt; 0 waits for the greeting for ever.
        int greeting_ms = 5000;
        // After a greeting without a prompt, commands go at the latest this
        // long after it, however the device goes on talking.
        int greetingSettle_ms = 5000;
        // A command on the wire that has no whole reply this long after it
        // went is failed, and the connection is opened again, unless its
        // reply is still coming: each further span of this length it must
        // bring `replyProgress_chars` more, so a reply that trickles fails
        // and one that comes steadily does not.
        int reply_ms = 15000;
        int replyProgress_chars = 1024;
        // A reply that grows past this, or still comes this long after the
        // command went, without ending fails its command however steadily
        // it comes: past any answer a working device gives.
        int replyMax_chars = 8 * 1024 * 1024;
        int replyLongest_ms = 120000;
        // A command that has not gone on the wire this long after it was
        // written is failed and taken out of the queue.
        int queue_ms = 30000;
    };

    // Names one written command in `finished`.
    using Ticket = quint64;

    enum class Pairing {
        // One command on the wire; the next reply is its answer.
        oneInFlight,
        // Commands go out as they come; replies are announced by `received`.
        unpaired,
    };

    LineSession(std::unique_ptr<ReplyFramer> framer, QString logPrefix, QObject *parent = nullptr);
    ~LineSession() override;

    void setTarget(const QString &host, quint16 port);
    // Makes the socket of each connection (owned by `parent`); by default a
    // network socket. A device object hands its transport's, which may be a demo's.
    using SocketMaker = std::function<QTcpSocket *(QObject *parent)>;
    void setSocketMaker(SocketMaker maker) { m_makeSocket = std::move(maker); }
    void setTiming(Timing timing) { m_timing = timing; }
    const Timing &timing() const { return m_timing; }
    void setPairing(Pairing pairing) { m_pairing = pairing; }
    // Off: no connection is made or retried (a failed login); on: connects.
    void setReconnectEnabled(bool enabled);
    bool reconnectEnabled() const { return m_reconnect; }
    // Connects when there is no connection; never throws.
    void connectNow();
    // Drops the connection, the queue and every timer.
    void close();

    bool isConnected() const;
    // The greeting of the present connection was seen.
    bool isGreeted() const { return m_greeted; }
    // No command on the wire and none waiting.
    bool isIdle() const { return !m_inFlight && m_queue.isEmpty(); }
    std::optional<QString> inFlight() const { return m_inFlight ? std::optional<QString>(m_inFlight->text) : std::nullopt; }
    qsizetype queued() const { return m_queue.size(); }
    // What was received and not yet cut off, for diagnostics and tests.
    QString pending() const { return m_buffer; }

    // Sends once the channel is free and the device greeted; a command that
    // was on the wire when the connection dropped goes once more after
    // reconnecting (a second drop fails it).
    Ticket write(const QString &command);
    // The command is on the wire now.
    bool isOnWire(Ticket ticket) const { return m_inFlight && m_inFlight->ticket == ticket; }
    // The command is on the wire or waiting to go.
    bool isPending(Ticket ticket) const;
    // Takes a command out of the queue before it went on the wire; false
    // when it is on the wire or has ended.
    bool withdraw(Ticket ticket);
    // Writes `command` and waits for its end: true once its reply came. A
    // command that is not on the wire within `queue_ms` is taken back; one
    // that is ends by its reply or its deadline.
    QCoro::Task<bool> request(QString command, int queue_ms);
    // Unpaired: writes `text` as it stands (the caller ends the line), at
    // once when greeted, else once the greeting comes; without a connection
    // it is dropped and false is returned.
    bool send(const QString &text);
    // Waits until the greeting was seen, at most `timeout_ms`; an attempt
    // that fails meanwhile (refused, dropped, never answered) or the session
    // going ends the wait at once, unmet.
    QCoro::Task<bool> waitGreeted(int timeout_ms);
    // What the peer did to the present attempt or connection once it ended:
    // none while it lasts and for one ended by `close`.
    PeerFailure lastFailure() const { return m_lastFailure; }
    // Waits until no command is on the wire or waiting, at most `timeout_ms`.
    QCoro::Task<bool> waitIdle(int timeout_ms);

Q_SIGNALS:
    void greeted();
    // A reply to `command`, without the prompt that ended it.
    void replied(const QString &command, const QString &reply);
    // `command` got no reply: it did not go on the wire in time, its reply
    // was overdue, or the connection dropped under it (twice, or for longer
    // than the queue limit). Not emitted for the commands `close` or
    // `withdraw` drop.
    void failed(const QString &command, kelzo::CommandFailure failure);
    // A written command went on the wire.
    void wrote(kelzo::LineSession::Ticket ticket);
    // A written command ended: answered, or not (failed or withdrawn).
    void finished(kelzo::LineSession::Ticket ticket, bool replied);
    // Unpaired: one reply the framer cut, in the order of the input.
    void received(const QString &reply);
    void idle();
    void connectionChanged(bool connected);
    // The connection or the attempt ended (not by `close`): why, and whether
    // the device had greeted on it. A retry is scheduled when reconnecting is on.
    void dropped(const QString &why, bool hadGreeted);

private:
    struct Command
    {
        QString text;
        Ticket ticket = 0;
        // Times it went on the wire.
        int sends = 0;
        // When it was written.
        qint64 written_ms = 0;
    };

    // Finds the address of a name, then connects `socket` to it, unless the
    // attempt ended meanwhile.
    QCoro::Task<> dialName(QPointer<QTcpSocket> socket, quint64 attempt);
    void onConnected();
    void onReplyOverdue();
    void giveUpReply(const QString &why, CommandFailure failure);
    // The channel moved on: a command went, or its reply ended or kept coming.
    void noteProgress() { m_progress_ms = m_clock.elapsed(); }
    qint64 queuedSince(const Command &command) const { return std::max(command.written_ms, m_progress_ms); }
    void failCommand(const Command &command, CommandFailure failure, const QString &why);
    void armQueueTimer();
    void expireQueue();
    void onData();
    enum class Redial { asTimed, now };
    void onLost(const QString &why, PeerFailure failure, Redial redial = Redial::asTimed);
    void scheduleReconnect(int after_ms);
    void process();
    void becomeReady();
    void pump();
    void sendNow(Command command);
    void sendText(const QString &text);

    std::unique_ptr<ReplyFramer> m_framer;
    QString m_prefix;
    QString m_host;
    quint16 m_port = 0;
    Timing m_timing;
    bool m_reconnect = true;
    Pairing m_pairing = Pairing::oneInFlight;
    QStringList m_unsent;
    SocketMaker m_makeSocket;
    QPointer<QTcpSocket> m_socket;
    // Counts the attempts: one whose count is past was ended (dropped, closed).
    quint64 m_attempt = 0;
    std::unique_ptr<TelnetFilter> m_telnet;
    QTimer m_connectTimer;
    QTimer m_retryTimer;
    QTimer m_quietTimer;
    QTimer m_greetingTimer;
    QTimer m_replyTimer;
    QTimer m_queueTimer;
    QElapsedTimer m_clock;
    // When a greeting without a prompt must have settled.
    qint64 m_settleBy_ms = 0;
    // When the channel last moved on; a queued command waits from then or
    // from its write, whichever is later.
    qint64 m_progress_ms = 0;
    // When the command on the wire went; characters of its reply received
    // in all, and by the start of its present span of `reply_ms`.
    qint64 m_sentAt_ms = 0;
    qint64 m_replyChars = 0;
    qint64 m_replySpanChars = 0;
    QString m_buffer;
    bool m_greeted = false;
    bool m_ready = false;
    std::optional<Command> m_inFlight;
    QQueue<Command> m_queue;
    Ticket m_lastTicket = 0;
    PeerFailure m_lastFailure = PeerFailure::none;
};

} // namespace kelzo
