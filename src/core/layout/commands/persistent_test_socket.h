#pragma once

// The command editor's own TCP test connection: not one of the executor's
// pooled connections, never shared, closed with the editor. In telnet mode
// it refuses every option, waits for the negotiation to settle and then,
// when a ready pattern is given, for the pattern in the received text. The
// waits are timer steps on the event loop.
#include "core/common/telnet_filter.h"
#include "core/layout/commands/tcp_text_decoder.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpSocket>
#include <QTimer>
#include <memory>

namespace kelzo::layout {

class PersistentTestSocket : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        QString host;
        quint16 port = 23;
        bool telnet = false;
        QString readyPattern;
        bool readyRequired = false;
        TcpPayloadEncoding encoding = TcpPayloadEncoding::utf8;
    };
    struct Timings
    {
        int connectTimeoutMs = 5000;
        int handshakeMaxMs = 3000;
        int negotiationQuietMs = 200;
        int readyWaitMs = 10000;
        int pollMs = 100;
        int closeBoundMs = 1000;
    };
    enum class State { idle, connecting, handshake, readyWait, open, closed };

    explicit PersistentTestSocket(Options options, QObject *parent = nullptr);
    PersistentTestSocket(Options options, Timings timings, QObject *parent = nullptr);
    ~PersistentTestSocket() override;

    void open();
    State state() const { return m_state; }
    bool isOpen() const { return m_state == State::open; }
    // Writes the bytes behind those written before; false when the connection is not open.
    bool send(const QByteArray &bytes, QString *error = nullptr);
    // Closes within the bound (destroyed after it) and deletes itself; no
    // signal is emitted from here on.
    void closeAndDispose();

Q_SIGNALS:
    void connected();
    void dataReceived(const QString &text);
    // An error on the connection once it was made; it stays open.
    void socketError(const QString &error);
    // The connection could not be made: refused, timed out, unknown host.
    void connectFailed(const QString &error);
    // A required ready pattern was not seen: the notice came through
    // dataReceived and the connection is closed.
    void notEstablished();
    void closedByPeer();

private:
    void onSocketConnected();
    void onReadyRead();
    void onSocketError(QAbstractSocket::SocketError error);
    void onDisconnected();
    void handshakeStep();
    void readyStep();
    void startReadyWait();
    void becomeOpen();
    void stopTimers();

    Options m_options;
    Timings m_timings;
    State m_state = State::idle;
    QTcpSocket *m_socket;
    QTimer m_connectTimer;
    QTimer m_stepTimer;
    QElapsedTimer m_waitClock;
    std::unique_ptr<TelnetFilter> m_filter;
    TcpTextDecoder m_decoder;
    QString m_received;
};

} // namespace kelzo::layout
