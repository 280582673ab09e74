#pragma once

// Sockets that reach devices on the LAN go straight to them: no proxy is
// asked for, a look-up that costs more than a command's send.
//
// A device given by name is looked up here, once per connect, and of a name
// with several addresses the first that takes a connection is the one used:
// a stale address (an old lease, an interface that is down) does not hide a
// live one, and what a failed connect says is what happened at the
// addresses, not that the name was found.
#include "core/common/peer_failure.h"

#include <QAbstractSocket>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QNetworkProxy>
#include <QString>
#include <optional>
#include <QCoro/QCoroTask>
#include <chrono>

namespace kelzo {

class SignalLatch;

inline void reachDirectly(QAbstractSocket &socket)
{
    socket.setProxy(QNetworkProxy::NoProxy);
}

// Where a host is reached, or why it is not.
struct LanAddress {
    // Null when no address can be used.
    QHostAddress address;
    // Why none: nameNotFound when the look-up found nothing or got no
    // answer, else what the addresses did (noAnswer, refused, noRoute).
    PeerFailure failure = PeerFailure::none;
    // The look-up ran out of time (rather than finding nothing).
    bool lookupTimedOut = false;
    // Every address timed out (none refused or had no route).
    bool timedOut = false;
    // What happened, in one clause for a log line or an error message:
    // "nothing answered at 10.0.0.7:80 or 10.0.0.8:80 within 5000 ms".
    QString why;
    // The address must be dialled as it is, not the name: it was chosen
    // among several.
    bool dialAddress = false;
    // Taken from the memory of the name's last connection, untried now.
    bool remembered = false;
    std::chrono::milliseconds spent{0};

    bool found() const { return !address.isNull(); }
    // The socket error a failed connect to the host stands for.
    QAbstractSocket::SocketError socketError() const;
};

// Of names with several addresses, the one that took the last connection
// to a port, kept for a while so that not every connect tries them all.
// Owned by whoever connects to the same names again and again.
class LanAddressMemory
{
public:
    std::optional<QHostAddress> recall(const QString &host, quint16 port, const QList<QHostAddress> &addresses) const;
    void keep(const QString &host, quint16 port, const QHostAddress &address);
    void forget(const QString &host, quint16 port);

private:
    struct Kept {
        QHostAddress address;
        qint64 since_ms = 0;
    };
    QHash<QString, Kept> m_kept;
};

// An address literal is its own address, at once. A name is looked up
// within `limit`; of one address that address is given untried; of several
// the one `memory` recalls, else each is dialled at once, and the first that
// takes the connection is given (the trial connections are closed again) or,
// when none does within what is left of `limit`, why not. Releasing
// `giveUp` ends the search at once with nothing found.
QCoro::Task<LanAddress> findLanAddress(QString host, quint16 port, std::chrono::milliseconds limit,
                                       SignalLatch *giveUp = nullptr, LanAddressMemory *memory = nullptr);

// True for an address literal (IPv4 or IPv6), which needs no look-up.
bool isAddressLiteral(const QString &host);

// True when a connect of `socket` to `host` finds the address first
// (findLanAddress): a name, on a network socket of Qt's own. A socket of
// another kind (a demo's) is handed the name as it stands.
bool findsAddressFirst(const QAbstractSocket &socket, const QString &host);

// What is left of a connect limit after finding the address took `spent`;
// never less than a short moment, so a connect that is answered at once can
// still be made.
std::chrono::milliseconds connectTimeLeft(std::chrono::milliseconds limit, std::chrono::milliseconds spent);


} // namespace kelzo
