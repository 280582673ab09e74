#pragma once

// One TCP connection used in turns: a turn writes its bytes and gathers what
// the peer sends until the turn's rule ends it (the peer said enough, fell
// quiet, never answered, closed, failed, or the turn ran out of time). Device
// command lines that answer without a prompt to cut replies at are read this
// way: a console that answers one line per connection, or a command line that
// takes a batch of lines on one connection.
#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpSocket>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace kelzo {

class TcpTurns
{
public:
    enum class End {
        ended,     // the rule said the reply is whole (or the quiet after it passed)
        silent,    // nothing came before the first-reply time
        closed,    // the peer closed the connection
        failed,    // the connection failed
        outOfTime, // the turn's time ran out
    };

    struct Rule
    {
        // Nothing received by then ends the turn as Silent.
        std::chrono::milliseconds firstReply{3000};
        // The turn never lasts longer; what came by then is kept.
        std::chrono::milliseconds limit{20000};
        // Called with each chunk read and everything read in this turn; gives
        // how long the turn goes on from now (0: it ends at once), or nothing
        // to keep the plan it has.
        std::function<std::optional<std::chrono::milliseconds>(const QByteArray &chunk, const QByteArray &all)> onRead;
        // True: a later plan replaces the one in force (a quiet spell after the
        // last data); false: the earliest planned end stands.
        bool latestPlanWins = true;
        // What arrived before the turn began (the late end of an earlier
        // reply) is dropped rather than read as this turn's.
        bool dropEarlier = false;
    };

    struct Turn
    {
        End end = End::failed;
        QByteArray received;
        // The socket's error text when the turn failed.
        QString error;
        bool sawData() const { return !received.isEmpty(); }
    };

    TcpTurns();
    // On a socket the caller made (a device's transport may give one whose
    // peer is a demo); the turns own it.
    explicit TcpTurns(std::unique_ptr<QTcpSocket> socket);
    ~TcpTurns();
    TcpTurns(const TcpTurns &) = delete;
    TcpTurns &operator=(const TcpTurns &) = delete;

    // Connects within `timeout`, to a name at the first of its addresses that
    // takes the connection; the reason it could not, or nothing.
    QCoro::Task<std::optional<QString>> connectTo(QString host, quint16 port, std::chrono::milliseconds timeout);
    bool isConnected() const;
    // Writes `bytes` (none: only reads) and gathers the reply by `rule`.
    QCoro::Task<Turn> exchange(QByteArray bytes, Rule rule);
    // Closes, giving the peer at most 1 s; false when the close had to be abandoned.
    QCoro::Task<bool> close();
    // Drops the connection at once: nothing more is wanted from it.
    void abort();

private:
    std::unique_ptr<QTcpSocket> m_owned;
    QTcpSocket &m_socket;
};

} // namespace kelzo
