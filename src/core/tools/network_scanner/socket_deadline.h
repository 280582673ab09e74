#pragma once

// Socket steps of the scanner on the program's one socket wait: a connect,
// a TLS handshake that accepts any certificate, a wait for the first bytes.
// None throws; each answers whether the step got there in time. A step given
// an abort ends as a time-out when it fires.
#include <QCoro/QCoroTask>
#include <QString>

class QAbstractSocket;
class QSslSocket;
class QTcpSocket;

namespace kelzo::scanner {

class ScanAbort;

class SocketDeadline
{
public:
    static QCoro::Task<bool> connect(QTcpSocket &socket, QString host, quint16 port, int timeout_ms,
                                     const ScanAbort *abort = nullptr);
    // The peer's certificate is read, never checked: the scanner sends nothing
    // over this connection.
    static QCoro::Task<bool> connectEncrypted(QSslSocket &socket, QString host, quint16 port, int timeout_ms,
                                              const ScanAbort *abort = nullptr);
    // True once bytes are waiting to be read.
    static QCoro::Task<bool> readable(QAbstractSocket &socket, int timeout_ms, const ScanAbort *abort = nullptr);
};

} // namespace kelzo::scanner
