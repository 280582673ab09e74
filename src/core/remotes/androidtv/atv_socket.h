#pragma once

// One TLS connection to an Android TV remote port, presenting our client
// certificate and judging the set's certificate by its pin, with the byte
// stream cut into varint-framed messages.
#include "core/remotes/androidtv/atv_remote_proto.h"
#include "core/remotes/tls_trust.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQueue>
#include <QSslSocket>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace kelzo {
class SignalLatch;
}

namespace kelzo::androidtv {

class AtvSocket : public QObject
{
    Q_OBJECT
public:
    static constexpr int kConnectTimeout_ms = 10000;

    ~AtvSocket() override;

    // Throws RemoteError: refused, time-out, the set's certificate refused,
    // or the socket closed meanwhile. `opening` is handed the socket before
    // the connect starts: closing it there ends the open at once.
    static QCoro::Task<std::unique_ptr<AtvSocket>> open(QString host, quint16 port, QString certPem, QString keyPem,
                                                         TlsPin pin, int connectTimeout_ms = kConnectTimeout_ms,
                                                         std::function<void(AtvSocket *)> opening = {});

    // Frames the message and writes it. Throws RemoteError when the socket is gone.
    void send(const QByteArray &message);
    QByteArray peerCertificateDer() const;
    bool isOpen() const;

    // Messages are handed out by next() until deliverBySignal() is called;
    // from then on each arrives as messageReceived.
    void deliverBySignal();
    // The next message; nothing when the stream ended normally. Throws the
    // stream's error, or RemoteError (timeout) after timeout_ms.
    QCoro::Task<std::optional<QByteArray>> next(int timeout_ms);

    void close();

Q_SIGNALS:
    void messageReceived(const QByteArray &message);
    // Once: the stream ended ("Android TV closed the remote connection") or failed.
    void ended(const QString &reason);

private:
    AtvSocket() = default;
    void onReadyRead();
    void finish(const QString &reason, bool failed);

    QPointer<QSslSocket> m_socket;
    AtvFrameReader m_reader;
    QQueue<QByteArray> m_queue;
    bool m_bySignal = false;
    bool m_ended = false;
    QString m_error;
    QPointer<SignalLatch> m_waiter;
};

} // namespace kelzo::androidtv
