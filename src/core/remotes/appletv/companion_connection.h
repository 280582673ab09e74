#pragma once

// One TCP connection to an Apple TV's Companion port, cut into frames both
// ways; after pair-verify every non-empty frame body is encrypted. A
// connection serves one socket: the client makes a new one per connect.
#include "core/remotes/appletv/chacha20_layer.h"
#include "core/remotes/appletv/companion_frame.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpSocket>
#include <memory>

namespace kelzo::appletv {

class CompanionConnection : public QObject
{
    Q_OBJECT
public:
    static constexpr int kConnectTimeout_ms = 8000;
    static constexpr int kCloseTimeout_ms = 1000;

    CompanionConnection(QString host, quint16 port, QObject *parent = nullptr);
    ~CompanionConnection() override;

    const QString &host() const { return m_host; }
    quint16 port() const { return m_port; }
    bool isOpen() const;

    // Opens the socket unless one is open. Throws RemoteError: refused,
    // unreachable, failed look-up or the 8-second time-out.
    QCoro::Task<> connect();
    // Writes one frame. Throws RemoteError when no socket is open.
    void send(CompanionFrameType type, const QByteArray &body);
    // From now on every non-empty body is sealed and every non-empty payload opened.
    void enableEncryption(const QByteArray &sendKey, const QByteArray &receiveKey);
    bool isEncrypted() const { return m_cipher != nullptr; }
    // Stops reading at once, then closes the socket (at most 1 s, then aborts it).
    QCoro::Task<> close();
    // close(); nothing is delivered afterwards.
    QCoro::Task<> dispose();

Q_SIGNALS:
    void frameReceived(const kelzo::appletv::CompanionFrame &frame);
    // "Companion socket closed", "Companion frame too large (...)", or a
    // frame that failed authentication (later frames still arrive).
    void streamError(const QString &message);

private:
    void onReadyRead();
    void onDisconnected();
    void report(const QString &message);
    void dropSocket();

    QString m_host;
    quint16 m_port;
    QPointer<QTcpSocket> m_socket;
    CompanionFrameReader m_reader;
    std::unique_ptr<Chacha20Layer> m_cipher;
    bool m_closed = false;
    bool m_disposed = false;
};

} // namespace kelzo::appletv
