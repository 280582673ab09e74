#pragma once

// One-shot TCP exchanges: connect, send one payload, read the first answer or
// just let the bytes leave, and close again.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QCoro/QCoroTask>
#include <chrono>

class QAbstractSocket;
class QTcpSocket;

namespace kelzo {

struct TcpReply
{
    // The non-reply statuses carry their four-number code.
    enum Status { Reply = 0, NoAnswer = 111, Failed = 333, Closed = 444, InvalidAddress = 888, Demo = 999 };
    Status status = Failed;
    QByteArray data; // the peer's first chunk when status is Reply

    // The peer's bytes, or the status code four times.
    QList<int> toList() const;
};

// Connects (1 s), sends `bytes` and answers the first chunk the peer sends,
// a greeting included; nothing within 1 s after the flush is NoAnswer. Never throws.
QCoro::Task<TcpReply> sendTCP(QString ip, quint16 port, QByteArray bytes);
// The same exchange on a socket the caller made (a device's transport may
// give one whose peer is a demo), to an address the caller checked; a name
// is dialled at the first of its addresses that takes the connection.
QCoro::Task<TcpReply> sendTCPOn(QTcpSocket &socket, QString ip, quint16 port, QByteArray bytes);

// Connects (5 s), sends, waits for the bytes to leave and closes without
// reading. Never throws: failures are logged, and the answer is true only
// when the connection was made and the bytes were written.
QCoro::Task<bool> sendTCPOneshot(QString ip, quint16 port, QByteArray bytes, QString label = QString());

struct OneshotOptions
{
    std::chrono::milliseconds connectTimeout{5000};
    bool noDelay = true;
};

// The same with the caller's connect time-out and no-delay choice; true once
// the bytes were flushed and had their transmit wait, false for the demo or a
// malformed address, and when the connection or the write failed.
QCoro::Task<bool> sendTCPOneshot(QString ip, quint16 port, QByteArray bytes, QString label, OneshotOptions options);

// Connects within `connectTimeout`, sends `bytes`, waits for them to leave and
// closes: for a device that answers elsewhere (a reply server) or not at all.
// Throws KelzoException for the demo or a malformed address, nothing to send,
// and a connection or write that fails; `label` names the sender in the log.
QCoro::Task<> sendTCPReported(QString ip, quint16 port, QByteArray bytes, std::chrono::milliseconds connectTimeout,
                              QString label);
// The same on a socket the caller made (a device's transport may give one
// whose peer is a demo).
QCoro::Task<> sendTCPReportedOn(QTcpSocket &socket, QString ip, quint16 port, QByteArray bytes,
                                std::chrono::milliseconds connectTimeout, QString label);

// How long a one-shot sender lingers before closing: the byte count / 100,
// rounded up, within 50..200 ms.
int oneshotTransmitWaitMs(qsizetype byteCount);

// Waits until everything written to `socket` has left (each wait at most
// 5 s); false when the connection ended or stalled with bytes still queued.
QCoro::Task<bool> flushSocket(QAbstractSocket &socket);
// Writes `bytes` whole and waits until they have left (flushSocket); false
// when the socket would not take them all or they did not leave.
QCoro::Task<bool> writeAll(QAbstractSocket &socket, const QByteArray &bytes);

} // namespace kelzo
