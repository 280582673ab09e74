#pragma once

// The Android Debug Bridge over TCP: a connection authenticated with an RSA
// key (signing the device's token, or offering the public key for the user to
// allow on the device), shell streams read to their end, and key generation
// in the form ADB authentication uses.
#include "platform/adb_frame.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQueue>
#include <QString>
#include <QTcpSocket>
#include <memory>
#include <optional>

namespace kelzo {

// A one-shot wake-up that a coroutine awaits.
class AdbSignalLatch : public QObject
{
    Q_OBJECT
public:
    bool isReleased() const { return m_released; }
    void release()
    {
        if (m_released)
            return;
        m_released = true;
        Q_EMIT released();
    }

Q_SIGNALS:
    void released();

private:
    bool m_released = false;
};

// An RSA key pair as big-endian unsigned numbers.
struct AdbKeyPair
{
    QByteArray n;
    QByteArray e;
    QByteArray d;
    QByteArray p;
    QByteArray q;
    bool isComplete() const { return !n.isEmpty() && !e.isEmpty() && !d.isEmpty() && !p.isEmpty() && !q.isEmpty(); }
};

class AdbConnection;

// One stream opened on a connection ("shell:..."): its payload chunks in order.
class AdbStream : public QObject
{
    Q_OBJECT
public:
    ~AdbStream() override;
    bool isClosed() const { return m_closed; }
    // Every chunk until the device closes the stream or timeout_ms pass;
    // running out of time just ends the collection.
    QCoro::Task<QByteArray> readAll(int timeout_ms);
    // Sends the close message; throws when the connection is gone.
    void close();
    // Forgets the stream without telling the device.
    void closeLocally();

private:
    friend class AdbConnection;
    AdbStream(AdbConnection *connection, quint32 localId);
    void deliver(const QByteArray &chunk);
    void remoteClosed();

    QPointer<AdbConnection> m_connection;
    quint32 m_localId;
    quint32 m_remoteId = 0;
    QByteArray m_data;
    bool m_closed = false;
    bool m_opened = false;
    QPointer<AdbSignalLatch> m_waiter;
};

class AdbConnection : public QObject
{
    Q_OBJECT
public:
    static constexpr quint32 kMaxPayload = 256 * 1024;

    AdbConnection(QString host, quint16 port, AdbKeyPair key, QObject *parent = nullptr);
    ~AdbConnection() override;

    // True once the device accepted the key (at once for a known key, or
    // after its user allowed it); false when it refused, closed or did not
    // answer within timeout_ms.
    QCoro::Task<bool> connect(int timeout_ms);
    bool isConnected() const { return m_connected; }
    // Whether the device sent anything during the last connect: a refused
    // or silent address did not.
    bool answered() const { return m_answered; }
    // Opens a stream; throws KelzoException when the device refuses it, the
    // connection is gone or timeout_ms pass. The stream belongs to the caller.
    QCoro::Task<std::unique_ptr<AdbStream>> open(const QString &destination, int timeout_ms);
    void disconnect();

    // The user@host comment the device shows beside the key.
    static QByteArray keyComment();

private:
    friend class AdbStream;
    void onReadyRead();
    void handle(quint32 command, quint32 arg0, quint32 arg1, const QByteArray &data);
    void sendMessage(quint32 command, quint32 arg0, quint32 arg1, const QByteArray &data);
    void dropAll();

    QString m_host;
    quint16 m_port;
    AdbKeyPair m_key;
    QPointer<QTcpSocket> m_socket;
    AdbFrameReader m_reader;
    bool m_connected = false;
    bool m_answered = false;
    bool m_signed = false;
    bool m_offeredKey = false;
    bool m_refused = false;
    quint32 m_nextLocalId = 1;
    QHash<quint32, QPointer<AdbStream>> m_streams;
    QPointer<AdbSignalLatch> m_connectWaiter;
};

// The platform's ADB facility.
class AdbService
{
public:
    virtual ~AdbService() = default;
    virtual std::unique_ptr<AdbConnection> createConnection(const QString &host, quint16 port, const AdbKeyPair &key);
    // RSA-2048, exponent 65537, made off the event loop.
    virtual QCoro::Task<AdbKeyPair> generateKeyPair();
    // The key's "base64 user@host" text as the device stores it; empty when
    // the key is not usable.
    static QByteArray androidPublicKey(const AdbKeyPair &key);
    // PKCS#1 v1.5 signature of a 20-byte token as a SHA-1 digest.
    static QByteArray signToken(const AdbKeyPair &key, const QByteArray &token);
};

} // namespace kelzo
