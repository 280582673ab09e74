/*
 * Runs a small HTTP/1.1 server whose replies a test controls. Bytes from each socket gather in its
 * Connection entry, onReadyRead() cuts complete requests out of them, records and announces each,
 * and answer() picks a reply and carries it out. A reply that takes time sets the entry's stalled
 * flag, which stops the parsing; when the reply is done, the flag is cleared and onReadyRead() is
 * called again for what arrived meanwhile. Answering can remove the entry, so code that goes on
 * afterwards must look the socket up again.
 */
#include "peers/http_peer.h"

#include <QRandomGenerator>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <utility>

namespace kelzo::test {

QByteArray HttpPeerRequest::header(QByteArrayView name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    // A header that is absent and one with an empty value look the same here; hasHeader() tells
    // them apart.
    return {};
}

bool HttpPeerRequest::hasHeader(QByteArrayView name) const
{
    return std::any_of(headers.begin(), headers.end(),
                       [name](const auto &h) { return h.first.compare(name, Qt::CaseInsensitive) == 0; });
}

QList<QByteArray> HttpPeerRequest::headerNames() const
{
    QList<QByteArray> names;
    for (const auto &h : headers)
        names.append(h.first);
    return names;
}

HttpPeerReply HttpPeerReply::text(int status, const QByteArray &body, const QByteArray &contentType)
{
    HttpPeerReply reply;
    reply.status = status;
    reply.reason = status < 400 ? "OK" : "Error";
    reply.headers = {{"Content-Type", contentType}};
    reply.body = body;
    return reply;
}

HttpPeerReply HttpPeerReply::redirect(const QByteArray &location, int status)
{
    HttpPeerReply reply;
    reply.status = status;
    reply.reason = "Found";
    reply.headers = {{"Location", location}};
    return reply;
}

HttpPeerReply HttpPeerReply::paced(int status, const QByteArray &body, qint64 slice, int every_ms)
{
    HttpPeerReply reply = text(status, body);
    reply.action = Action::Paced;
    // A slice of 0 would send nothing at each tick and the body would never end.
    reply.slice = std::max<qint64>(1, slice);
    reply.every_ms = every_ms;
    return reply;
}

QByteArray HttpPeerReply::steadyBody(qint64 bytes)
{
    QByteArray body(bytes, Qt::Uninitialized);
    // The letters repeat every 26 bytes, so a test can build the same body and notice a lost or
    // displaced piece.
    for (qint64 i = 0; i < bytes; ++i)
        body[i] = char('a' + i % 26);
    return body;
}

HttpPeerReply HttpPeerReply::steady(qint64 bytes)
{
    return paced(200, steadyBody(bytes), 1024, 100);
}

HttpPeerReply HttpPeerReply::trickle()
{
    return paced(200, QByteArray(100000, 'x'), 1, 1000);
}

HttpPeer::HttpPeer(QObject *parent) : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &HttpPeer::onNewConnection);
}

HttpPeer::~HttpPeer()
{
    // Done while the members still exist, since the lambdas connected to the sockets use
    // m_connections.
    close();
}

bool HttpPeer::listen(quint16 port)
{
    return m_server.listen(QHostAddress::LocalHost, port);
}

bool HttpPeer::listen(const QHostAddress &address, quint16 port)
{
    return m_server.listen(address, port);
}

void HttpPeer::close()
{
    m_server.close();
    m_held.clear();
    // The sockets are copied out and the table emptied before any is aborted. Held replies are
    // dropped without being made, while the recorded requests stay.
    const auto sockets = m_connections.keys();
    m_connections.clear();
    for (QTcpSocket *socket : sockets) {
        // abort() emits disconnected, whose lambda would schedule the deletion a second time;
        // cutting the connections first prevents that.
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
}

QString HttpPeer::listenOnLoopbackPort80()
{
    auto *random = QRandomGenerator::global();
    // The upper bounds are exclusive, so the second number of the address runs from 64 to 249. The
    // wide range makes it unlikely that two peers pick the same address, and one that is taken
    // just costs an attempt.
    for (int attempt = 0; attempt < 32; ++attempt) {
        const QString address = QStringLiteral("127.%1.%2.%3")
                                    .arg(random->bounded(64, 250))
                                    .arg(random->bounded(1, 250))
                                    .arg(random->bounded(2, 250));
        if (listen(QHostAddress(address), 80))
            return address;
        // Without the right to bind low ports another address would fail in the same way, so the
        // search ends here.
        if (serverError() == QAbstractSocket::SocketAccessError)
            return {};
    }
    return {};
}

QString HttpPeer::hostAndPort() const
{
    return QStringLiteral("127.0.0.1:%1").arg(port());
}

QString HttpPeer::url(const QString &path) const
{
    return QStringLiteral("http://") + hostAndPort() + path;
}

void HttpPeer::clearRecords()
{
    // Only the requests go; the connection count, the count of whole paced replies and the held
    // requests stay.
    m_requests.clear();
}

void HttpPeer::reset()
{
    m_requests.clear();
    m_script.clear();
    m_handler = {};
}

void HttpPeer::onNewConnection()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        // Numbers start at 1 and are not used again after a connection ends.
        m_connections.insert(socket, Connection{++m_connectionCount, {}, false});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            // The entry goes before the socket is deleted, so the table does not keep a pointer to
            // a dead socket.
            m_connections.remove(socket);
            socket->deleteLater();
        });
    }
}

void HttpPeer::onReadyRead(QTcpSocket *socket)
{
    auto it = m_connections.find(socket);
    if (it == m_connections.end())
        return;
    it->buffer += socket->readAll();
    // On a stalled connection new bytes were still added to the buffer above, but they are not
    // parsed or recorded until the stall is lifted.
    while (!it->stalled) {
        const qsizetype end = it->buffer.indexOf("\r\n\r\n");
        // The headers are not complete yet; the next readyRead continues with the same buffer.
        if (end < 0)
            return;
        const QList<QByteArray> lines = it->buffer.left(end).split('\n');
        HttpPeerRequest request;
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.target = first.value(1);
        request.connection = it->number;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon > 0)
                request.headers.emplaceBack(line.left(colon), line.mid(colon + 1).trimmed());
        }
        // Without the header this is 0 and the request has no body.
        const qsizetype length = request.header("Content-Length").toLongLong();
        // The 4 is the blank line's "\r\n\r\n". With the headers ending at 40 and a body of 10,
        // the request needs 54 bytes; anything beyond them is the start of the next one and stays
        // in the buffer.
        if (it->buffer.size() < end + 4 + length)
            return;
        request.body = it->buffer.mid(end + 4, length);
        it->buffer.remove(0, end + 4 + length);
        // Recorded before the signal and the answer, so a slot or handler already finds this
        // request in requests().
        m_requests.append(request);
        Q_EMIT requestReceived(request);
        answer(socket, request);
        // The answer may have removed the entry, which makes the old iterator invalid.
        it = m_connections.find(socket);
        if (it == m_connections.end())
            return;
    }
}

void HttpPeer::answer(QTcpSocket *socket, const HttpPeerRequest &request)
{
    HttpPeerReply reply = m_default;
    // Each scripted reply serves one request, and the handler is not asked while any is left: with
    // two enqueued, the third request is the first to reach it.
    if (!m_script.isEmpty())
        reply = m_script.takeFirst();
    else if (m_handler)
        reply = m_handler(request);

    switch (reply.action) {
    case HttpPeerReply::Action::Close:
        m_connections.remove(socket);
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
        return;
    case HttpPeerReply::Action::Stall:
        // Nothing clears this flag for a plain stall, so later requests on the connection are
        // buffered but not recorded.
        m_connections[socket].stalled = true;
        return;
    case HttpPeerReply::Action::Later: {
        m_connections[socket].stalled = true;
        // The client may hang up before the time has passed, and the guard then reads null in
        // sendLater(). The request is captured by copy because the original is a local of
        // onReadyRead().
        QPointer<QTcpSocket> guard(socket);
        QTimer::singleShot(reply.delay_ms, this, [this, guard, request, make = reply.later] { sendLater(guard, request, make); });
        return;
    }
    case HttpPeerReply::Action::Held: {
        m_connections[socket].stalled = true;
        m_held.append({QPointer<QTcpSocket>(socket), request, reply.later});
        return;
    }
    case HttpPeerReply::Action::Paced:
        m_connections[socket].stalled = true;
        pace(socket, reply);
        return;
    case HttpPeerReply::Action::Endless:
        m_connections[socket].stalled = true;
        // With no Content-Length the body lasts until the connection closes, which is what the
        // Connection header announces.
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n\r\n");
        pourEndlessly(socket);
        return;
    case HttpPeerReply::Action::StallAfterHeaders:
    case HttpPeerReply::Action::Respond:
        break;
    }
    send(socket, request, reply);
}

void HttpPeer::pace(QTcpSocket *socket, const HttpPeerReply &reply)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reply.reason + "\r\n";
    for (const auto &[name, value] : reply.headers)
        head += name + ": " + value + "\r\n";
    head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n\r\n";
    socket->write(head);
    // The timer goes with the socket.
    auto *timer = new QTimer(socket);
    // The lambda is not mutable and cannot change its own copies, so the position is kept behind a
    // shared pointer.
    auto sent = std::make_shared<qint64>(0);
    const QPointer<QTcpSocket> guard(socket);
    connect(timer, &QTimer::timeout, this, [this, guard, timer, sent, body = reply.body, slice = reply.slice] {
        if (!guard || guard->state() != QAbstractSocket::ConnectedState) {
            timer->stop();
            return;
        }
        // A body of 2500 bytes in slices of 1024 goes out as 1024, 1024 and 452, the first one
        // interval after the head. An empty body is finished at the first tick.
        const QByteArray part = body.mid(*sent, slice);
        guard->write(part);
        *sent += part.size();
        if (*sent < body.size())
            return;
        timer->stop();
        timer->deleteLater();
        ++m_wholePaced;
        if (!m_connections.contains(guard))
            return;
        m_connections[guard].stalled = false;
        // Requests that arrived during the pacing are already in the buffer and would cause no new
        // readyRead, so they are taken up here.
        onReadyRead(guard);
    });
    timer->start(reply.every_ms);
}

void HttpPeer::pourEndlessly(QTcpSocket *socket)
{
    const QPointer<QTcpSocket> guard(socket);
    // write() only buffers, so without the limit of 1 MB the loop would never return to the event
    // loop. In chunks of 256 KB the backlog stays below 1.25 MB; each bytesWritten tops it up
    // again.
    const auto more = [guard, chunk = QByteArray(256 * 1024, 'z')] {
        // Never more than a little ahead of what the client took.
        while (guard && guard->state() == QAbstractSocket::ConnectedState && guard->bytesToWrite() < 1024 * 1024)
            guard->write(chunk);
    };
    connect(socket, &QTcpSocket::bytesWritten, this, more);
    more();
}

void HttpPeer::sendLater(const QPointer<QTcpSocket> &socket, const HttpPeerRequest &request,
                         const std::function<HttpPeerReply()> &make)
{
    if (!socket || !m_connections.contains(socket))
        return;
    send(socket, request, make ? make() : m_default);
    // Checked again because sending can end the connection, for instance when the request asked
    // for a close.
    if (!socket || !m_connections.contains(socket))
        return;
    m_connections[socket].stalled = false;
    onReadyRead(socket);
}

void HttpPeer::releaseHeld()
{
    // The list is emptied before the first answer: answering resumes parsing, and a request held
    // during that is appended to the new list and waits for the next release.
    const QList<Held> held = std::exchange(m_held, {});
    for (const Held &each : held)
        sendLater(each.socket, each.request, each.make);
}

void HttpPeer::send(QTcpSocket *socket, const HttpPeerRequest &request, const HttpPeerReply &reply)
{

    QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reply.reason + "\r\n";
    bool hasLength = false;
    for (const auto &[name, value] : reply.headers) {
        out += name + ": " + value + "\r\n";
        // A length given by the reply is kept, even a false one: stallAfterHeaders() announces 100
        // bytes that do not follow.
        hasLength |= name.compare("Content-Length", Qt::CaseInsensitive) == 0;
    }
    if (!hasLength)
        out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    const bool closeAfter = request.header("Connection").compare("close", Qt::CaseInsensitive) == 0;
    if (closeAfter)
        out += "Connection: close\r\n";
    out += "\r\n";
    if (reply.action == HttpPeerReply::Action::StallAfterHeaders) {
        m_connections[socket].stalled = true;
        socket->write(out);
        return;
    }
    socket->write(out + reply.body);
    // disconnectFromHost() lets the buffered answer go out before it closes, where abort() would
    // discard it.
    if (closeAfter)
        socket->disconnectFromHost();
}

} // namespace kelzo::test
