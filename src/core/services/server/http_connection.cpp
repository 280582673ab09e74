#include "core/services/server/http_connection.h"

#include "core/services/server/http_exchange.h"
#include "core/services/server/http_server.h"
#include "core/services/server/http_socket.h"

#include <QTcpSocket>
#include <algorithm>

namespace kelzo {

namespace {
// Nothing more is pulled from the system while this much is buffered, so a
// body that nobody asked for, or requests sent ahead of their turn, stay in
// the network's flow control.
constexpr qint64 kSocketBufferBytes = 256 * 1024;
// A refused upload that keeps coming is given up after this long in all, or
// after the route's body time-out when that is longer.
constexpr std::chrono::milliseconds kDrainLimit = std::chrono::seconds(30);
// A connection refused for capacity, or closed by the server, reads what its
// client still sends for this long at most once the client falls silent, so
// the client sees the answer (or the close) rather than a reset; a client that
// keeps sending is cut off after the limit.
constexpr std::chrono::milliseconds kRefusalQuiet = std::chrono::seconds(1);
constexpr std::chrono::milliseconds kRefusalLimit = std::chrono::seconds(5);
constexpr qint64 kRefusalDrainBytes = 64 * 1024;
// A client writes its whole request head before it reads: a head refused
// for its size (or its form) is drained as far as a refused upload, so a
// client still sending a long head reads the refusal and the close rather
// than a reset.
constexpr qint64 kRefusedHeadDrainBytes = HttpExchange::kDefaultDrainBytes;

QByteArray statusOnlyResponse(int status)
{
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + HttpExchange::reasonPhrase(status)
           + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
}
} // namespace

HttpConnection::HttpConnection(qintptr descriptor, HttpServer *server)
    : QObject(server), m_server(server), m_socket(new HttpSocket(descriptor, this)), m_parser(server->maxHeadBytes())
{
    m_peer = m_socket->peerAddress();
    m_socket->setReadBufferSize(kSocketBufferBytes);
    const HttpClientLimits &limits = server->clientLimits();
    m_socket->setMinimumRate(limits.rateWindow, limits.minBytesPerWindow());
    m_maxUnsentBytes = limits.maxUnsentBytes;
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &HttpConnection::onTimer);
    connect(m_socket, &HttpSocket::readyRead, this, &HttpConnection::onReadyRead);
    connect(m_socket, &HttpSocket::inputTooSlow, this, &HttpConnection::onInputTooSlow);
    connect(m_socket, &HttpSocket::bytesWritten, this, &HttpConnection::onBytesWritten);
    connect(m_socket, &HttpSocket::endOfInput, this, &HttpConnection::onInputEnded);
    connect(m_socket, &HttpSocket::disconnected, this, &HttpConnection::onDisconnected);
    startHeadWait();
}

HttpConnection::~HttpConnection()
{
    if (m_exchange)
        m_exchange->abort();
}

bool HttpConnection::isOpen() const
{
    if (m_phase == Phase::takenOver)
        return m_takenOver && m_takenOver->state() != QAbstractSocket::UnconnectedState;
    return m_socket->isOpen();
}

void HttpConnection::leaveServer()
{
    m_server->connectionClosed(this);
}

void HttpConnection::abortConnection()
{
    m_phase = Phase::closing;
    clearDeadline();
    m_timer.stop();
    if (HttpExchange *exchange = std::exchange(m_exchange, nullptr))
        exchange->abort();
    m_socket->abort();
    if (m_takenOver)
        m_takenOver->abort();
    leaveServer();
    deleteLater();
}

void HttpConnection::closeWhenSent()
{
    m_phase = Phase::closing;
    clearDeadline();
    m_socket->disconnectFromHost();
}

void HttpConnection::refuseOverCapacity(const QByteArray &jsonBody)
{
    m_refused = true;
    drain(HttpExchange::closingJsonResponse(503, jsonBody, "Retry-After: 1\r\n"), kRefusalDrainBytes, kRefusalQuiet,
          kRefusalLimit);
}

void HttpConnection::closeIdle()
{
    m_refused = true;
    drain(QByteArray(), kRefusalDrainBytes, kRefusalQuiet, kRefusalLimit);
}

void HttpConnection::closeUnfinishedHead()
{
    // Counted in the server's log, not one line each.
    m_refused = true;
    drain(statusOnlyResponse(408), kRefusalDrainBytes, kRefusalQuiet, kRefusalLimit);
}

bool HttpConnection::isServed() const
{
    // A client that ended its stream asks nothing more: its answer still
    // goes out, but it holds no place another client could use.
    return !m_refused && m_phase != Phase::draining && m_phase != Phase::closing && !m_socket->inputEnded();
}

HttpConnection::Waiting HttpConnection::waiting() const
{
    if (m_phase != Phase::head || m_refused)
        return Waiting::no;
    if (m_headStarted)
        return Waiting::head;
    // Bytes already here, or still in the system's buffer, are a request on its way.
    if (!m_in.isEmpty() || m_socket->bytesAvailable() > 0 || m_socket->pendingInSystem() > 0)
        return Waiting::no;
    return Waiting::idle;
}

void HttpConnection::startHeadWait()
{
    m_phase = Phase::head;
    m_continueSent = false;
    m_bodyDone = false;
    m_headStarted = false;
    m_headDeadlineSet = false;
    m_idleSince = Clock::now();
    // A new connection that sends nothing whole in a short while is closed,
    // so idle ones cannot hold the server's places.
    setDeadline(m_idleSince
                + (m_firstRequest ? std::min(m_server->firstRequestTimeout(), m_server->idleTimeout())
                                  : m_server->idleTimeout()));
    if (!m_in.isEmpty()) {
        headBytesArrived();
        applyHeadDeadline();
    }
}

void HttpConnection::headBytesArrived()
{
    // The deadline is not moved by later bytes: a client that trickles its
    // head one byte at a time is cut off like one that stops.
    if (m_headStarted)
        return;
    m_headStarted = true;
    m_headSince = Clock::now();
}

void HttpConnection::applyHeadDeadline()
{
    if (!m_headStarted || m_headDeadlineSet)
        return;
    m_headDeadlineSet = true;
    const Clock::time_point due = m_headSince + m_server->headTimeout();
    setDeadline(m_firstRequest ? std::min(m_deadline, due) : due);
}

void HttpConnection::setDeadline(Clock::time_point deadline)
{
    m_deadline = deadline;
    if (m_timer.isActive() && m_timerDue <= deadline)
        return;
    const Clock::time_point now = Clock::now();
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(std::max(deadline - now, Clock::duration::zero()));
    m_timerDue = now + wait;
    m_timer.start(wait);
}

void HttpConnection::readHead()
{
    // Requests sent ahead are taken a buffer at a time, as they are reached.
    if (m_in.size() < kSocketBufferBytes)
        m_in += m_socket->readAll();
    if (!m_in.isEmpty())
        headBytesArrived();
    const quint64 started = m_requestsStarted;
    pump();
    // A request answered at once may have left the next one to a later turn.
    if (m_phase != Phase::head || m_requestsStarted != started)
        return;
    // The client ended its stream: a head begun stays unfinished, and with
    // none begun nothing more is asked on this connection.
    if (m_socket->inputEnded() && m_socket->bytesAvailable() == 0) {
        if (m_in.isEmpty() && !m_headStarted)
            closeWhenSent();
        else
            abortConnection();
        return;
    }
    // A head that came whole needs no deadline of its own.
    applyHeadDeadline();
}

void HttpConnection::onReadyRead()
{
    switch (m_phase) {
    case Phase::head:
        readHead();
        break;
    case Phase::body:
        m_in += m_socket->readAll();
        pump();
        break;
    case Phase::draining: {
        const qint64 n = m_socket->readAll().size();
        m_drained += n;
        if (m_drained > m_drainCap)
            endDrain();
        else if (n > 0)
            armDrainTimer();
        break;
    }
    case Phase::closing:
        m_socket->readAll();
        break;
    case Phase::handling:
    case Phase::writing:
    case Phase::takenOver:
        break;
    }
}

void HttpConnection::pump()
{
    if (m_phase == Phase::head) {
        if (m_in.isEmpty())
            return;
        const qsizetype used = m_parser.feed(m_in);
        m_in.remove(0, used);
        if (m_parser.state() == HttpRequestParser::State::failed) {
            failRequest(m_parser.errorStatus(), m_parser.errorText());
            return;
        }
        if (m_parser.state() != HttpRequestParser::State::headComplete)
            return;
        clearDeadline();
        m_phase = Phase::handling;
        m_firstRequest = false;
        ++m_requestsStarted;
        const HttpRequestHead &head = m_parser.head();
        auto exchange = std::make_shared<HttpExchange>(this, head, m_server->findRoute(head.method, head.path));
        m_exchange = exchange.get();
        // A client that ended its stream with this request (or before its
        // body came whole) is heard of before the handler starts.
        if (m_socket->inputEnded()) {
            noteStreamEnded();
            if (m_phase != Phase::handling)
                return;
        }
        m_server->dispatch(exchange);
        return;
    }
    if (m_phase != Phase::body)
        return;
    while (!m_in.isEmpty() && m_parser.state() == HttpRequestParser::State::readingBody) {
        const qsizetype used = m_parser.feed(m_in, &m_body);
        m_in.remove(0, used);
        if (m_body.size() > m_bodyCap || m_parser.bodyTooLarge()) {
            finishBody(int(HttpBody::Status::tooLarge));
            return;
        }
        if (used == 0)
            break;
    }
    if (m_parser.state() == HttpRequestParser::State::failed)
        finishBody(int(HttpBody::Status::malformed));
    else if (m_parser.state() == HttpRequestParser::State::messageComplete)
        finishBody(int(HttpBody::Status::complete));
}

void HttpConnection::startBody(std::chrono::milliseconds timeout)
{
    if (m_phase != Phase::handling || !m_exchange)
        return;
    m_bodyCap = m_exchange->maxBodyBytes();
    m_body.clear();
    const HttpRequestHead &head = m_parser.head();
    if (head.contentLength.value_or(0) > m_bodyCap) {
        finishBody(int(HttpBody::Status::tooLarge));
        return;
    }
    if (head.expectContinue && !m_continueSent) {
        m_continueSent = true;
        m_socket->write(QByteArrayLiteral("HTTP/1.1 100 Continue\r\n\r\n"));
    }
    m_parser.startBody(m_bodyCap);
    m_phase = Phase::body;
    const Clock::time_point due = Clock::now() + timeout;
    if (m_socket->bytesAvailable() > 0)
        m_in += m_socket->readAll();
    pump();
    if (m_phase != Phase::body)
        return;
    if (m_socket->inputEnded()) {
        onInputEnded();
        return;
    }
    // A body that came with its head needs no deadline; one still coming
    // has its route's in all, and must keep the minimum rate meanwhile.
    setDeadline(due);
    m_socket->watchInputRate(true);
}

void HttpConnection::finishBody(int status)
{
    clearDeadline();
    m_socket->watchInputRate(false);
    m_phase = Phase::handling;
    m_bodyDone = HttpBody::Status(status) == HttpBody::Status::complete;
    // A client that ended its stream once its body was sent is heard of
    // first: the handler may still answer it.
    if (m_bodyDone && m_socket->inputEnded())
        noteStreamEnded();
    QByteArray bytes = std::exchange(m_body, QByteArray());
    if (m_exchange)
        m_exchange->bodyFinished(HttpBody::Status(status), std::move(bytes));
}

void HttpConnection::noteStreamEnded()
{
    if (!m_exchange || m_phase != Phase::handling)
        return;
    const HttpRequestHead &head = m_parser.head();
    const bool bodyDeclared = head.chunked || head.contentLength.value_or(0) > 0;
    if (m_bodyDone || !bodyDeclared
        || (!head.chunked && m_in.size() + m_socket->bytesAvailable() >= *head.contentLength)) {
        m_exchange->clientStreamEnded();
        return;
    }
    // A chunked body is known to be whole only once read.
    if (head.chunked && !m_exchange->m_bodyStarted)
        return;
    abortConnection();
}

void HttpConnection::onInputEnded()
{
    switch (m_phase) {
    case Phase::head:
        readHead();
        break;
    case Phase::body:
        pump();
        if (m_phase != Phase::body)
            break;
        m_parser.finish();
        if (m_parser.state() == HttpRequestParser::State::messageComplete)
            finishBody(int(HttpBody::Status::complete));
        else
            // The client left before its request was whole.
            abortConnection();
        break;
    case Phase::handling:
        noteStreamEnded();
        break;
    case Phase::draining:
        // The client read the refusal and is done.
        endDrain();
        break;
    case Phase::writing:
    case Phase::takenOver:
    case Phase::closing:
        break;
    }
}

void HttpConnection::onTimer()
{
    if (m_deadline == Clock::time_point::max())
        return;
    if (Clock::now() < m_deadline) {
        setDeadline(m_deadline);
        return;
    }
    clearDeadline();
    switch (m_phase) {
    case Phase::head:
        if (!m_headStarted) {
            // An idle keep-alive connection: nothing was asked, nothing to
            // answer. An answer still going out has its write deadline.
            closeWhenSent();
        } else {
            failRequest(408, QStringLiteral("request head not received in time"));
        }
        break;
    case Phase::body:
        finishBody(int(HttpBody::Status::timedOut));
        break;
    case Phase::draining:
        endDrain();
        break;
    default:
        break;
    }
}

void HttpConnection::failRequest(int status, const QString &why)
{
    qInfo().noquote() << "[http] refused request from" << m_peer.toString() << "-" << status << why;
    // The client may still be sending: drained, it reads the answer instead of a reset.
    m_refused = true;
    drain(statusOnlyResponse(status), kRefusedHeadDrainBytes, kRefusalQuiet, kRefusalLimit);
}

void HttpConnection::onInputTooSlow()
{
    switch (m_phase) {
    case Phase::body:
        qInfo().noquote() << QStringLiteral("[http] cut off a request body from %1: it sent %2 bytes in %3 s, "
                                            "less than the %4 it must")
                                 .arg(m_peer.toString())
                                 .arg(m_socket->bytesTakenInLastWindow())
                                 .arg(double(m_socket->rateWindow().count()) / 1000.0)
                                 .arg(m_socket->minimumBytesPerWindow());
        finishBody(int(HttpBody::Status::timedOut));
        break;
    case Phase::draining:
        endDrain();
        break;
    default:
        m_socket->watchInputRate(false);
        break;
    }
}

bool HttpConnection::canKeepAlive()
{
    const HttpRequestHead &head = m_parser.head();
    if (!head.keepAlive)
        return false;
    if (m_parser.state() == HttpRequestParser::State::headComplete) {
        // A client waiting for "100 Continue" may or may not send its body now.
        if (head.expectContinue && !m_continueSent && (head.chunked || head.contentLength.value_or(0) > 0))
            return false;
        // Skip a body that is already here in full; a longer one closes the connection.
        m_parser.startBody();
        m_in.remove(0, m_parser.feed(m_in));
    }
    return m_parser.state() == HttpRequestParser::State::messageComplete;
}

void HttpConnection::sendResponse(int, const QByteArray &head, std::span<const QByteArray> body, bool closeAfter)
{
    clearDeadline();
    m_exchange = nullptr;
    // No further request can come once the client ended its stream and
    // none is buffered; an end that came just after the request is asked
    // for now, so the last answer says that it is the last.
    const bool close = closeAfter || !canKeepAlive()
                       || (m_in.isEmpty() && m_socket->bytesAvailable() == 0 && m_socket->inputEndsNow());
    QByteArray out;
    out.reserve(head.size() + 64);
    out += head;
    out += "Content-Length: ";
    qsizetype length = 0;
    for (const QByteArray &part : body)
        length += part.size();
    out += QByteArray::number(length);
    out += "\r\n";
    if (close)
        out += "Connection: close\r\n";
    else if (m_parser.head().versionMinor == 0)
        out += "Connection: keep-alive\r\n";
    out += "\r\n";
    writeOut(out, body);
    if (close) {
        closeWhenSent();
        return;
    }
    m_parser.nextMessage();
    if (m_socket->bytesToWrite() > m_maxUnsentBytes) {
        // The client reads slower than it asks: its next request waits,
        // unread, until it has taken its answers down to the bound.
        m_phase = Phase::writing;
        m_socket->setReadingPaused(true);
        return;
    }
    takeNextRequest();
}

void HttpConnection::takeNextRequest()
{
    startHeadWait();
    // A next request already buffered is handled after this call returns;
    // one still to come announces itself with readyRead.
    if (!m_in.isEmpty() || m_socket->bytesAvailable() > 0 || m_socket->inputEnded()) {
        QMetaObject::invokeMethod(this, [this] {
            if (m_phase == Phase::head)
                readHead();
        }, Qt::QueuedConnection);
    }
}

void HttpConnection::onBytesWritten()
{
    if (m_phase != Phase::writing || m_socket->bytesToWrite() > m_maxUnsentBytes)
        return;
    m_socket->setReadingPaused(false);
    takeNextRequest();
}

void HttpConnection::writeOut(const QByteArray &head, std::span<const QByteArray> body)
{
    // What the system does not take at once waits in the socket's queue, in
    // order, and goes when it can; a client that takes nothing of it for the
    // write time-out loses its connection.
    m_socket->write(head, body);
}

QTcpSocket *HttpConnection::takeOver()
{
    clearDeadline();
    m_timer.stop();
    m_exchange = nullptr;
    m_phase = Phase::takenOver;
    m_takenOver = m_socket->release(this);
    if (!m_takenOver) {
        abortConnection();
        return nullptr;
    }
    // Gone with its socket, which the server still closes when it stops.
    connect(m_takenOver, &QTcpSocket::disconnected, this, [this] {
        leaveServer();
        deleteLater();
    });
    return m_takenOver;
}

void HttpConnection::refuseUpload(const QByteArray &raw, qint64 maxBytes, std::chrono::milliseconds quiet,
                                  std::chrono::milliseconds bodyTimeout)
{
    drain(raw, maxBytes, quiet, std::max(bodyTimeout, kDrainLimit));
}

void HttpConnection::drain(const QByteArray &raw, qint64 maxBytes, std::chrono::milliseconds quiet,
                           std::chrono::milliseconds limit)
{
    m_exchange = nullptr;
    m_phase = Phase::draining;
    m_drainCap = maxBytes;
    // Only what comes after the refusal counts: the request already read,
    // whatever its size, is not what the client sends in spite of it.
    m_drained = 0;
    m_in.clear();
    m_socket->readAll();
    // A client still uploading reads the answer only once its upload is done
    // (or once it notices the answer), which on a loaded machine can take a
    // while. Cutting it off then resets the connection and the client reports
    // a broken pipe instead of the answer, so the drain ends on silence, not
    // on a fixed clock; the byte cap and the overall limit still bound it.
    m_drainQuiet = quiet;
    m_drainDeadline = QDeadlineTimer(std::max(quiet, limit));
    // The answer goes to the system now; the end of the stream follows it,
    // so the client reads the answer, and sees the end, while it is still
    // sending.
    if (!raw.isEmpty())
        writeOut(raw, {});
    m_socket->shutdownOutput();
    m_socket->setReadingPaused(false);
    m_socket->watchInputRate(true);
    armDrainTimer();
    onReadyRead();
    if (m_phase == Phase::draining && m_socket->inputEnded())
        endDrain();
}

void HttpConnection::endDrain()
{
    abortConnection();
}

void HttpConnection::armDrainTimer()
{
    const qint64 left = std::max<qint64>(m_drainDeadline.remainingTime(), 0);
    setDeadline(Clock::now() + std::chrono::milliseconds(std::min<qint64>(qint64(m_drainQuiet.count()), left)));
}

void HttpConnection::exchangeEnded(HttpExchange *exchange)
{
    if (m_exchange != exchange)
        return;
    m_exchange = nullptr;
    abortConnection();
}

void HttpConnection::onDisconnected()
{
    clearDeadline();
    m_timer.stop();
    if (m_socket->closedBecause() == HttpSocket::Closed::writeTooSlow) {
        const double window = double(m_socket->rateWindow().count()) / 1000.0;
        if (m_socket->bytesTakenInLastWindow() == 0)
            qInfo().noquote() << QStringLiteral("[http] closed a connection from %1: it took none of its answer for %2 s")
                                     .arg(m_peer.toString())
                                     .arg(window);
        else
            qInfo().noquote() << QStringLiteral("[http] closed a connection from %1: it took %2 bytes of its answer in "
                                                "%3 s, less than the %4 it must")
                                     .arg(m_peer.toString())
                                     .arg(m_socket->bytesTakenInLastWindow())
                                     .arg(window)
                                     .arg(m_socket->minimumBytesPerWindow());
    }
    // A reset, a failed write, a close before the request was whole: the
    // client has gone, and so has its exchange.
    if (HttpExchange *exchange = std::exchange(m_exchange, nullptr))
        exchange->abort();
    m_phase = Phase::closing;
    leaveServer();
    deleteLater();
}

} // namespace kelzo
