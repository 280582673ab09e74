#include "core/services/server/http_socket.h"

#include <QPointer>
#include <QSocketNotifier>
#include <QTcpSocket>
#include <QVarLengthArray>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

namespace kelzo {

namespace {

// Read from the system in pieces of at most this much.
constexpr qint64 kReadChunk = 16 * 1024;
// Parts handed to the system in one call.
constexpr int kMaxParts = 16;

QHostAddress peerOf(int fd)
{
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getpeername(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return QHostAddress();
    QHostAddress peer(reinterpret_cast<const sockaddr *>(&address));
    bool v4 = false;
    const quint32 ipv4 = peer.toIPv4Address(&v4);
    return v4 ? QHostAddress(ipv4) : peer;
}

} // namespace

HttpSocket::HttpSocket(qintptr descriptor, QObject *parent) : QObject(parent), m_fd(descriptor)
{
    const int fd = int(m_fd);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    ::fcntl(fd, F_SETFD, ::fcntl(fd, F_GETFD) | FD_CLOEXEC);
    m_peer = peerOf(fd);
    m_readNotifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_readNotifier, &QSocketNotifier::activated, this, &HttpSocket::onReadable);
    m_writeNotifier = new QSocketNotifier(m_fd, QSocketNotifier::Write, this);
    m_writeNotifier->setEnabled(false);
    connect(m_writeNotifier, &QSocketNotifier::activated, this, [this] { sendQueued(true); });
    m_writeWindow.setSingleShot(true);
    connect(&m_writeWindow, &QTimer::timeout, this, &HttpSocket::onWriteWindowEnd);
    m_readWindow.setSingleShot(true);
    connect(&m_readWindow, &QTimer::timeout, this, &HttpSocket::onReadWindowEnd);
}

HttpSocket::~HttpSocket()
{
    // Closed quietly: whoever deletes it no longer listens.
    blockSignals(true);
    closeNow(Closed::byServer);
}

void HttpSocket::setReadBufferSize(qint64 bytes)
{
    m_readBufferSize = bytes;
    updateReading();
}

void HttpSocket::setMinimumRate(std::chrono::milliseconds window, qint64 minBytes)
{
    m_rateWindow = std::max(window, std::chrono::milliseconds(1));
    m_minWindowBytes = std::max<qint64>(minBytes, 1);
}

void HttpSocket::setReadingPaused(bool paused)
{
    m_readPaused = paused;
    if (paused)
        m_inputHeldBack = true;
    updateReading();
}

void HttpSocket::watchInputRate(bool watch)
{
    if (!watch) {
        m_readWindow.stop();
        return;
    }
    if (m_readWindow.isActive() || !isOpen())
        return;
    m_windowReceived = 0;
    m_inputHeldBack = m_readPaused || m_in.size() >= m_readBufferSize;
    m_readWindow.start(m_rateWindow);
}

void HttpSocket::onReadWindowEnd()
{
    if (!isOpen() || m_inputEnded)
        return;
    const bool tooSlow = m_windowReceived < m_minWindowBytes && !m_inputHeldBack;
    m_lastWindowBytes = m_windowReceived;
    m_windowReceived = 0;
    m_inputHeldBack = m_readPaused || m_in.size() >= m_readBufferSize;
    m_readWindow.start(m_rateWindow);
    if (tooSlow)
        Q_EMIT inputTooSlow();
}

bool HttpSocket::inputEndsNow()
{
    if (m_inputEnded || !isOpen())
        return m_inputEnded;
    if (!m_in.isEmpty())
        return false;
    char byte = 0;
    const ssize_t n = ::recv(int(m_fd), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    if (n != 0)
        return false;
    // Nothing but the end is left: it is not asked about again.
    m_inputEnded = true;
    updateReading();
    return true;
}

QByteArray HttpSocket::readAll()
{
    QByteArray bytes = std::exchange(m_in, QByteArray());
    updateReading();
    return bytes;
}

qint64 HttpSocket::pendingInSystem() const
{
    int pending = 0;
    if (!isOpen() || ::ioctl(int(m_fd), FIONREAD, &pending) != 0)
        return 0;
    return pending;
}

void HttpSocket::onReadable()
{
    bool arrived = false;
    bool ended = false;
    char buffer[kReadChunk];
    while (m_in.size() < m_readBufferSize) {
        const size_t want = size_t(std::min<qint64>(kReadChunk, m_readBufferSize - m_in.size()));
        const ssize_t n = ::recv(int(m_fd), buffer, want, MSG_DONTWAIT);
        // Read on until the system has nothing more: an end of stream that
        // came with the last bytes is known before they are handled.
        if (n > 0) {
            m_in.append(buffer, qsizetype(n));
            m_windowReceived += n;
            arrived = true;
            continue;
        }
        if (n == 0) {
            ended = true;
            break;
        }
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            break;
        // A reset, or the connection otherwise broken: the client is gone.
        closeNow(Closed::reset);
        return;
    }
    if (ended)
        m_inputEnded = true;
    if (m_in.size() >= m_readBufferSize)
        m_inputHeldBack = true;
    updateReading();
    const QPointer<HttpSocket> self(this);
    if (arrived)
        Q_EMIT readyRead();
    if (ended && self && isOpen())
        Q_EMIT endOfInput();
}

void HttpSocket::updateReading()
{
    // The end of stream stays readable: it is not asked about again. A full
    // buffer waits until it is taken, a paused one until it is resumed, and a
    // socket closing reads no more.
    if (m_readNotifier)
        m_readNotifier->setEnabled(!m_inputEnded && !m_closeWhenSent && !m_readPaused && m_in.size() < m_readBufferSize);
}

void HttpSocket::write(const QByteArray &head, std::span<const QByteArray> parts)
{
    if (!isOpen())
        return;
    const bool wasIdle = m_out.empty();
    if (!head.isEmpty()) {
        m_out.push_back(head);
        m_outBytes += head.size();
    }
    for (const QByteArray &part : parts) {
        if (part.isEmpty())
            continue;
        m_out.push_back(part);
        m_outBytes += part.size();
    }
    // After what is already waiting, which the write notifier sends.
    if (wasIdle)
        sendQueued(false);
}

void HttpSocket::sendQueued(bool fromLoop)
{
    qint64 sent = 0;
    while (isOpen() && !m_out.empty()) {
        QVarLengthArray<iovec, kMaxParts> iov;
        for (auto it = m_out.begin(); it != m_out.end() && iov.size() < kMaxParts; ++it) {
            const qsizetype skip = it == m_out.begin() ? m_outOffset : 0;
            iov.append({const_cast<char *>(it->constData()) + skip, size_t(it->size() - skip)});
        }
        msghdr message{};
        message.msg_iov = iov.data();
        message.msg_iovlen = size_t(iov.size());
        const ssize_t n = ::sendmsg(int(m_fd), &message, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                break;
            closeNow(Closed::writeFailed);
            return;
        }
        sent += n;
        m_outBytes -= n;
        qsizetype left = qsizetype(n);
        while (left > 0 && !m_out.empty()) {
            const qsizetype rest = m_out.front().size() - m_outOffset;
            if (left < rest) {
                m_outOffset += left;
                left = 0;
            } else {
                left -= rest;
                m_out.pop_front();
                m_outOffset = 0;
            }
        }
    }
    if (!isOpen())
        return;
    m_windowSent += sent;
    if (!m_out.empty()) {
        m_writeNotifier->setEnabled(true);
        // Windows run while output waits; progress does not move them.
        if (!m_writeWindow.isActive())
            startWriteWindow();
    } else {
        m_writeNotifier->setEnabled(false);
        m_writeWindow.stop();
        if (m_shutdownWhenSent)
            ::shutdown(int(m_fd), SHUT_WR);
    }
    const bool close = m_out.empty() && m_closeWhenSent;
    // Told only from the loop's own write notice, never from inside write().
    if (sent > 0 && fromLoop) {
        const QPointer<HttpSocket> self(this);
        Q_EMIT bytesWritten(sent);
        if (!self || !isOpen())
            return;
    }
    if (close)
        closeNow(Closed::byServer);
}

void HttpSocket::startWriteWindow()
{
    m_windowSent = 0;
    m_writeWindow.start(m_rateWindow);
}

void HttpSocket::onWriteWindowEnd()
{
    if (!isOpen() || m_out.empty())
        return;
    if (m_windowSent < m_minWindowBytes) {
        // What it still held is freed with it.
        m_lastWindowBytes = m_windowSent;
        closeNow(Closed::writeTooSlow);
        return;
    }
    startWriteWindow();
}

void HttpSocket::shutdownOutput()
{
    if (!isOpen())
        return;
    if (m_out.empty())
        ::shutdown(int(m_fd), SHUT_WR);
    else
        m_shutdownWhenSent = true;
}

void HttpSocket::disconnectFromHost()
{
    if (!isOpen())
        return;
    if (m_out.empty()) {
        closeNow(Closed::byServer);
        return;
    }
    m_closeWhenSent = true;
    // Nothing more is read: what still comes is dropped with the socket.
    updateReading();
}

void HttpSocket::abort()
{
    closeNow(Closed::byServer);
}

QTcpSocket *HttpSocket::release(QObject *parent)
{
    if (!isOpen())
        return nullptr;
    delete std::exchange(m_readNotifier, nullptr);
    delete std::exchange(m_writeNotifier, nullptr);
    m_writeWindow.stop();
    m_readWindow.stop();
    auto *socket = new QTcpSocket(parent);
    const qintptr fd = std::exchange(m_fd, -1);
    if (!socket->setSocketDescriptor(fd)) {
        // Not taken: the descriptor is still ours to close.
        delete socket;
        socket = nullptr;
        ::close(int(fd));
    }
    m_in.clear();
    m_out.clear();
    m_outBytes = 0;
    m_closed = Closed::byServer;
    return socket;
}

void HttpSocket::closeNow(Closed why)
{
    if (!isOpen())
        return;
    // The notifiers go before the descriptor does: the system may give its
    // number to the next socket at once.
    delete std::exchange(m_readNotifier, nullptr);
    delete std::exchange(m_writeNotifier, nullptr);
    m_writeWindow.stop();
    m_readWindow.stop();
    ::close(int(std::exchange(m_fd, -1)));
    m_out.clear();
    m_outOffset = 0;
    m_outBytes = 0;
    m_closed = why;
    Q_EMIT disconnected();
}

} // namespace kelzo
