#pragma once

// One accepted connection of the HTTP server on its system descriptor. It
// reads into a bounded buffer, tells the client's end of its stream (after
// which the socket stays open for the answer) apart from a reset, keeps what
// the system did not take yet as the shared byte arrays it was given, and
// closes itself, freeing what was queued, when its client takes the output
// slower than the minimum rate. Every way it closes ends in disconnected().
#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <deque>
#include <span>

class QSocketNotifier;
class QTcpSocket;

namespace kelzo {

class HttpSocket : public QObject
{
    Q_OBJECT
public:
    // Takes the descriptor of a connected socket; it is closed with this object.
    explicit HttpSocket(qintptr descriptor, QObject *parent = nullptr);
    ~HttpSocket() override;

    bool isOpen() const { return m_fd >= 0; }
    qintptr socketDescriptor() const { return m_fd; }
    // The client's address, as IPv4 when it is one written as IPv6.
    QHostAddress peerAddress() const { return m_peer; }

    enum class Closed { open, byServer, reset, writeFailed, writeTooSlow };
    Closed closedBecause() const { return m_closed; }

    // The slowest the client may be: each window of `window` while output
    // waits (or while input is watched) must move at least `minBytes`.
    void setMinimumRate(std::chrono::milliseconds window, qint64 minBytes);
    std::chrono::milliseconds rateWindow() const { return m_rateWindow; }
    qint64 minimumBytesPerWindow() const { return m_minWindowBytes; }
    // What the client took of the output in the window that closed the socket for being too slow.
    qint64 bytesTakenInLastWindow() const { return m_lastWindowBytes; }

    // Input is read while the buffer holds less than this.
    void setReadBufferSize(qint64 bytes);
    // Nothing more is taken from the system while paused: the client's
    // further bytes wait in the network's flow control.
    void setReadingPaused(bool paused);
    // Input from now on must keep the minimum rate, until the watch stops;
    // inputTooSlow() tells of a window that did not. Bytes that wait because
    // reading is paused or the buffer is full are not the client's delay.
    void watchInputRate(bool watch);
    qint64 bytesAvailable() const { return m_in.size(); }
    QByteArray readAll();
    // What the system holds beyond what was read.
    qint64 pendingInSystem() const;
    // The client shut its sending side (or closed): nothing more comes. What
    // was read before stays to be taken.
    bool inputEnded() const { return m_inputEnded; }
    // The same, asking the system now when nothing is buffered: an end of
    // stream that came after the last bytes were read is known at once.
    bool inputEndsNow();

    // Sends what it can at once and queues the rest, in order, without
    // copying it.
    void write(const QByteArray &head, std::span<const QByteArray> parts = {});
    qint64 bytesToWrite() const { return m_outBytes; }
    // Ends the output once everything queued is sent; input is still read.
    void shutdownOutput();
    // Closes once everything queued is sent (or the write times out).
    void disconnectFromHost();
    // Closes at once, dropping what is queued.
    void abort();
    // Hands the descriptor over to a new QTcpSocket of `parent`; this socket
    // is closed without it. Input read before and not taken is dropped.
    QTcpSocket *release(QObject *parent);

Q_SIGNALS:
    void readyRead();
    void endOfInput();
    // From the loop, when queued output went out.
    void bytesWritten(qint64 bytes);
    // Once, whatever closed it.
    void disconnected();
    // A window of watched input brought less than the minimum.
    void inputTooSlow();

private:
    void onReadable();
    void updateReading();
    void sendQueued(bool fromLoop);
    void startWriteWindow();
    void onWriteWindowEnd();
    void onReadWindowEnd();
    void closeNow(Closed why);

    qintptr m_fd = -1;
    QHostAddress m_peer;
    QSocketNotifier *m_readNotifier = nullptr;
    QSocketNotifier *m_writeNotifier = nullptr;
    QByteArray m_in;
    qint64 m_readBufferSize = 256 * 1024;
    bool m_inputEnded = false;
    bool m_readPaused = false;
    std::deque<QByteArray> m_out;
    // Bytes of m_out.front() already sent.
    qsizetype m_outOffset = 0;
    qint64 m_outBytes = 0;
    bool m_shutdownWhenSent = false;
    bool m_closeWhenSent = false;
    std::chrono::milliseconds m_rateWindow = std::chrono::seconds(30);
    qint64 m_minWindowBytes = 30 * 1024;
    // Output taken, and input that came, in the window running.
    qint64 m_windowSent = 0;
    qint64 m_windowReceived = 0;
    qint64 m_lastWindowBytes = 0;
    // Input waited on our side in the window running (paused or a full buffer).
    bool m_inputHeldBack = false;
    QTimer m_writeWindow;
    QTimer m_readWindow;
    Closed m_closed = Closed::open;
};

} // namespace kelzo
