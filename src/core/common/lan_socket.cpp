/*
 * Finds which address to dial for a host within a time limit. An address literal is returned at
 * once; a name is looked up, and a single result is taken without a trial. With several, a
 * recently kept address is used if the lookup still lists it, else all are tried in parallel and
 * the first to connect wins and is kept. Lookup and race each wait on one latch, released by
 * result, timer or the caller's giveUp, and the race gets only the time the lookup left over.
 */
#include "core/common/lan_socket.h"

#include "core/common/signal_latch.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHostInfo>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <QCoro/QCoroSignal>
#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace kelzo {

namespace {

using std::chrono::milliseconds;

// The shortest connect a found address is still given.
constexpr milliseconds kLeastConnect{250};
// How long the address that took a name's last connection is used without
// trying the others again.
constexpr qint64 kKept_ms = 60000;

// Trimming and lower-casing make spellings of one host share an entry: " Printer.Local " with port
// 80 becomes "printer.local:80".
QString keptKey(const QString &host, quint16 port)
{
    return host.trimmed().toLower() + QLatin1Char(':') + QString::number(port);
}

qint64 now_ms()
{
    return QDateTime::currentMSecsSinceEpoch();
}

milliseconds since(const QElapsedTimer &clock)
{
    return milliseconds(clock.elapsed());
}

// IPv6 text contains colons itself, so brackets set the port apart: ::1 with port 80 gives
// "[::1]:80".
QString placeOf(const QHostAddress &address, quint16 port)
{
    const QString text = address.protocol() == QAbstractSocket::IPv6Protocol
                             ? QLatin1Char('[') + address.toString() + QLatin1Char(']')
                             : address.toString();
    return text + QLatin1Char(':') + QString::number(port);
}

// Three places A, B, C read "A, B or C"; one stands alone, and an empty list gives empty text.
QString joinedOr(const QStringList &places)
{
    if (places.size() <= 1)
        return places.value(0);
    return QStringList(places.mid(0, places.size() - 1)).join(QStringLiteral(", ")) + QStringLiteral(" or ")
           + places.last();
}

// After a timeout or a give-up the addresses are empty; error is filled only when the resolver
// answered without a usable address.
struct Lookup {
    QList<QHostAddress> addresses;
    bool timedOut = false;
    bool givenUp = false;
    QString error;
};

// The addresses of a name, from the system's resolver.
QCoro::Task<Lookup> lookUp(QString name, milliseconds limit, QPointer<SignalLatch> giveUp)
{
    Lookup out;
    SignalLatch done;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &done, [&done, &out] {
        out.timedOut = true;
        done.release();
    });
    if (giveUp) {
        // A latch released before this point would not signal again for the connection below, so
        // its state is checked first.
        if (giveUp->isReleased())
            co_return Lookup{{}, false, true, QString()};
        QObject::connect(giveUp.data(), &SignalLatch::released, &done, [&done, &out] {
            out.givenUp = true;
            done.release();
        });
    }
    const int id = QHostInfo::lookupHost(name, &done, [&done, &out](const QHostInfo &info) {
        // An answer that arrives after the timer or the give-up has settled the wait must not
        // change the outcome.
        if (done.isReleased())
            return;
        for (const QHostAddress &address : info.addresses())
            if (address.protocol() == QAbstractSocket::IPv4Protocol || address.protocol() == QAbstractSocket::IPv6Protocol)
                out.addresses.append(address);
        if (out.addresses.isEmpty())
            out.error = info.error() == QHostInfo::NoError ? QStringLiteral("no address") : info.errorString();
        done.release();
    });
    // QTimer needs an interval that is not negative, so a limit below zero counts as zero.
    timer.start(std::max(milliseconds(0), limit));
    // Awaiting a signal that has already fired would never resume, hence the check before
    // suspending.
    if (!done.isReleased())
        co_await qCoro(&done, &SignalLatch::released);
    timer.stop();
    // The resolver may still be working here, so its request is cancelled and the result carries
    // no addresses.
    if (out.timedOut || out.givenUp) {
        QHostInfo::abortHostLookup(id);
        out.addresses.clear();
    }
    co_return out;
}

// One trial connection per address, all at once; the first that is taken wins.
QCoro::Task<LanAddress> race(QList<QHostAddress> addresses, quint16 port, milliseconds limit,
                             QPointer<SignalLatch> giveUp)
{
    // An attempt without an error is still unanswered when the wait ends, and is later reported as
    // silent.
    struct Attempt {
        std::unique_ptr<QTcpSocket> socket;
        std::optional<QAbstractSocket::SocketError> error;
    };
    SignalLatch done;
    // Sized once and never grown, since the handlers below refer to its elements by index while
    // the race runs.
    std::vector<Attempt> attempts(size_t(addresses.size()));
    int pending = int(addresses.size());
    int winner = -1;
    bool givenUp = false;
    for (size_t i = 0; i < attempts.size(); ++i) {
        attempts[i].socket = std::make_unique<QTcpSocket>();
        QTcpSocket *socket = attempts[i].socket.get();
        reachDirectly(*socket);
        QObject::connect(socket, &QTcpSocket::connected, &done, [&done, &winner, i] {
            // Two sockets may connect before the coroutine resumes; the earlier one stays the
            // winner.
            if (winner < 0)
                winner = int(i);
            done.release();
        });
        QObject::connect(socket, &QTcpSocket::errorOccurred, &done,
                         [&done, &attempts, &pending, i](QAbstractSocket::SocketError error) {
                             // Counts each socket once even if it reports several errors, so
                             // pending reaches zero only when every address has failed. With three
                             // addresses, two refusals leave pending at 1 and the race goes on.
                             if (attempts[i].error)
                                 return;
                             attempts[i].error = error;
                             if (--pending == 0)
                                 done.release();
                         });
    }
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &done, [&done] { done.release(); });
    if (giveUp)
        QObject::connect(giveUp.data(), &SignalLatch::released, &done, [&done, &givenUp] {
            givenUp = true;
            done.release();
        });
    timer.start(std::max(milliseconds(0), limit));
    // Connecting starts only after all handlers and the timer are in place, so no early result is
    // missed.
    for (size_t i = 0; i < attempts.size(); ++i)
        attempts[i].socket->connectToHost(addresses.at(qsizetype(i)), port);
    // Covers a giveUp released before its handler was connected, which would otherwise leave the
    // race running to its limit.
    if (giveUp && giveUp->isReleased())
        givenUp = true;
    else if (!done.isReleased())
        co_await qCoro(&done, &SignalLatch::released);
    timer.stop();

    LanAddress out;
    out.dialAddress = true;
    // Giving up outranks a connection made meanwhile: the result then has neither an address nor a
    // reason.
    if (winner >= 0 && !givenUp) {
        out.address = addresses.at(winner);
    } else if (!givenUp) {
        QStringList silent;
        QStringList refused;
        QStringList unrouted;
        QStringList failed;
        for (size_t i = 0; i < attempts.size(); ++i) {
            const QString place = placeOf(addresses.at(qsizetype(i)), port);
            const std::optional<QAbstractSocket::SocketError> error = attempts[i].error;
            // A socket's own timeout and no reply by the end of the race count alike as silence.
            if (!error || *error == QAbstractSocket::SocketTimeoutError)
                silent.append(place);
            else if (*error == QAbstractSocket::ConnectionRefusedError)
                refused.append(place);
            else if (*error == QAbstractSocket::NetworkError)
                unrouted.append(place);
            else
                failed.append(place + QStringLiteral(" (") + attempts[i].socket->errorString() + QLatin1Char(')'));
        }
        // Groups addresses by outcome into one sentence, such as "A refused the connection;
        // nothing answered at B or C within 2000 ms". The time named is the race's own limit, not
        // the caller's whole one.
        QStringList clauses;
        if (!refused.isEmpty())
            clauses.append(joinedOr(refused) + QStringLiteral(" refused the connection"));
        if (!unrouted.isEmpty())
            clauses.append(QStringLiteral("there is no route to ") + joinedOr(unrouted));
        if (!failed.isEmpty())
            clauses.append(QStringLiteral("the connection failed at ") + joinedOr(failed));
        if (!silent.isEmpty())
            clauses.append(QStringLiteral("nothing answered at ") + joinedOr(silent) + QStringLiteral(" within ")
                           + QString::number(limit.count()) + QStringLiteral(" ms"));
        out.why = clauses.join(QStringLiteral("; "));
        // The most telling first: a refusal shows the device is there.
        out.failure = !refused.isEmpty() ? PeerFailure::refused
                      : !unrouted.isEmpty() ? PeerFailure::noRoute
                                            : PeerFailure::noAnswer;
        // True only when every address stayed silent; a single refusal, missing route or other
        // error makes it false.
        out.timedOut = refused.isEmpty() && unrouted.isEmpty() && failed.isEmpty();
    }
    // The winner is closed too, as the race yields an address and not a connection. Disconnecting
    // comes before abort, so that no handler runs on the local state while it is being torn down.
    for (Attempt &attempt : attempts) {
        attempt.socket->disconnect();
        attempt.socket->abort();
    }
    co_return out;
}

} // namespace

QAbstractSocket::SocketError LanAddress::socketError() const
{
    switch (failure) {
    case PeerFailure::nameNotFound:
        return QAbstractSocket::HostNotFoundError;
    case PeerFailure::refused:
        return QAbstractSocket::ConnectionRefusedError;
    case PeerFailure::noRoute:
        return QAbstractSocket::NetworkError;
    case PeerFailure::noAnswer:
        return QAbstractSocket::SocketTimeoutError;
    default:
        return QAbstractSocket::UnknownSocketError;
    }
}

bool isAddressLiteral(const QString &host)
{
    QString bare = host;
    if (bare.startsWith(QLatin1Char('[')) && bare.endsWith(QLatin1Char(']')))
        bare = bare.mid(1, bare.size() - 2);
    return !QHostAddress(bare).isNull();
}

// The exact meta-object comparison admits a plain QTcpSocket but no subclass with its own
// meta-object, such as QSslSocket. Literals need no search.
bool findsAddressFirst(const QAbstractSocket &socket, const QString &host)
{
    return socket.metaObject() == &QTcpSocket::staticMetaObject && !host.trimmed().isEmpty()
           && !isAddressLiteral(host.trimmed());
}

// Grants at least 250 ms after a slow lookup, though never more than the limit for that floor:
// limit 3000 with 2900 spent gives 250, while limit 100 with 80 spent gives 100. The total may
// therefore run past the limit.
milliseconds connectTimeLeft(milliseconds limit, milliseconds spent)
{
    return std::max(limit - spent, std::min(limit, kLeastConnect));
}

QCoro::Task<LanAddress> findLanAddress(QString host, quint16 port, milliseconds limit, SignalLatch *giveUp,
                                       LanAddressMemory *memory)
{
    QString bare = host.trimmed();
    // QHostAddress does not parse the bracketed IPv6 form, so the brackets come off first.
    if (bare.startsWith(QLatin1Char('[')) && bare.endsWith(QLatin1Char(']')))
        bare = bare.mid(1, bare.size() - 2);
    LanAddress out;
    if (const QHostAddress literal(bare); !literal.isNull()) {
        out.address = literal;
        co_return out;
    }
    // The guarded pointer turns null if the latch is destroyed while the coroutine is suspended.
    const QPointer<SignalLatch> stop(giveUp);
    QElapsedTimer clock;
    clock.start();
    const Lookup found = co_await lookUp(bare, limit, stop);
    out.spent = since(clock);
    if (found.givenUp)
        co_return out;
    if (found.addresses.isEmpty()) {
        out.failure = PeerFailure::nameNotFound;
        out.lookupTimedOut = found.timedOut;
        out.why = found.timedOut ? QStringLiteral("looking up the host %1 got no answer within %2 ms")
                                       .arg(bare)
                                       .arg(limit.count())
                                 : QStringLiteral("the host %1 was not found (%2)").arg(bare, found.error);
        co_return out;
    }
    // With nothing to choose between, a trial connection would only cost time; the address is
    // returned untested.
    if (found.addresses.size() == 1) {
        out.address = found.addresses.constFirst();
        co_return out;
    }
    if (memory) {
        // The lookup runs before the memory is asked, so a kept address that the name no longer
        // resolves to is not reused.
        if (const std::optional<QHostAddress> kept = memory->recall(bare, port, found.addresses)) {
            out.address = *kept;
            out.dialAddress = true;
            out.remembered = true;
            co_return out;
        }
    }
    LanAddress raced = co_await race(found.addresses, port, connectTimeLeft(limit, out.spent), stop);
    // Replaces the lookup time alone with the time of lookup and race together.
    raced.spent = since(clock);
    if (raced.found()) {
        if (memory)
            memory->keep(bare, port, raced.address);
    } else if (!raced.why.isEmpty()) {
        raced.why += QStringLiteral(" (the addresses of ") + bare + QLatin1Char(')');
    }
    co_return raced;
}

// An entry counts for less than 60000 ms: at 59999 it is still returned, at 60000 it is not. Stale
// entries stay in the table until keep overwrites them or forget removes them.
std::optional<QHostAddress> LanAddressMemory::recall(const QString &host, quint16 port,
                                                     const QList<QHostAddress> &addresses) const
{
    const auto it = m_kept.constFind(keptKey(host, port));
    if (it == m_kept.constEnd() || now_ms() - it->since_ms >= kKept_ms || !addresses.contains(it->address))
        return std::nullopt;
    return it->address;
}

// Keeping an address again restarts its time, and replaces any other address held for the same
// host and port.
void LanAddressMemory::keep(const QString &host, quint16 port, const QHostAddress &address)
{
    m_kept.insert(keptKey(host, port), Kept{address, now_ms()});
}

void LanAddressMemory::forget(const QString &host, quint16 port)
{
    m_kept.remove(keptKey(host, port));
}

} // namespace kelzo
