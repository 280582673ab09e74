#pragma once

// One control connection to a TCL set's LAN remote port 6553: the handshake
// (identity, registration, ready) and key sending. Nothing secret is sent on
// this channel. A set that asks for the encrypted form is refused at the
// handshake while the cipher's IV is unknown (see TclLanCrypto).
#include "core/remotes/remote_key.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpSocket>
#include <optional>

namespace kelzo {
class SignalLatch;
}

namespace kelzo::tcl {

class TclLanClient : public QObject
{
    Q_OBJECT
public:
    static constexpr quint16 kPort = 6553;
    static constexpr int kConnectTimeout_ms = 5000;
    static constexpr int kReplyTimeout_ms = 5000;
    static constexpr qsizetype kMaxBuffered = 2097152;

    TclLanClient(QString host, QString phoneId, QObject *parent = nullptr);
    ~TclLanClient() override;

    // 16 lower-case hexadecimal characters from 8 secure random bytes.
    static QString randomPhoneId();

    const QString &host() const { return m_host; }
    const QString &phoneId() const { return m_phoneId; }
    bool isConnected() const { return m_connected; }
    int algorithm() const { return m_algorithm; }
    // Tests point the client at a loopback peer, and shorten the connect's wait.
    void setPort(quint16 port) { m_port = port; }
    void setConnectTimeout(int timeout_ms) { m_connectTimeout_ms = timeout_ms; }

    // Throws RemoteError (state) with the handshake's texts.
    QCoro::Task<> connect();
    QCoro::Task<> sendKey(RemoteKey key);
    QCoro::Task<> sendKeyCode(int code);
    // The client can connect again afterwards.
    QCoro::Task<> dispose();

private:
    bool sendMessage(const QString &text, bool identity);
    QCoro::Task<std::optional<QString>> receivePacket();
    std::optional<QByteArray> tryTakeFrame();
    void onReadyRead();
    void onEnded();
    void wake();
    void resetState();

    QString m_host;
    quint16 m_port = kPort;
    int m_connectTimeout_ms = kConnectTimeout_ms;
    QString m_clientName = QStringLiteral("Kelzo Control");
    QString m_phoneId;
    QPointer<QTcpSocket> m_socket;
    int m_algorithm = -1;
    bool m_connected = false;
    QByteArray m_buffer;
    QPointer<SignalLatch> m_waiter;
};

} // namespace kelzo::tcl
