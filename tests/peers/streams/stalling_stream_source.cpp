/*
 * Serves one of three behaviours per object, fixed by m_kind. onConnection() gives each viewer a
 * reader that discards its bytes, a place in the list fed by the shared m_drip timer, or a relay()
 * to the upstream. The server listens from the constructor on, but signals and timers do all the
 * work, so the test's event loop must run.
 */
#include "peers/streams/stalling_stream_source.h"

namespace kelzo::test {

namespace {
// What an answer looks like before it stops coming: a status line, then a
// header that never ends.
QByteArray answerStart(const QByteArray &request)
{
    // Whatever does not start with GET is taken for RTSP. No blank line follows the header, so the
    // viewer goes on waiting for the end of the headers.
    return (request.startsWith("GET") ? QByteArrayLiteral("HTTP/1.0 200 OK\r\nX-Wait: ")
                                       : QByteArrayLiteral("RTSP/1.0 200 OK\r\nX-Wait: "));
}
} // namespace

StallingStreamSource::StallingStreamSource(Kind kind, const QString &upstream, int delay_ms, QObject *parent)
    : QObject(parent), m_kind(kind), m_delay_ms(delay_ms)
{
    if (!upstream.isEmpty()) {
        m_upstreamHost = upstream.section(QLatin1Char(':'), 0, 0);
        m_upstreamPort = quint16(upstream.section(QLatin1Char(':'), 1, 1).toUInt());
    }
    m_drip.setInterval(1000);
    connect(&m_drip, &QTimer::timeout, this, [this] {
        // The status line a byte at a time, then the header's filler.
        for (const QPointer<QTcpSocket> &socket : std::as_const(m_dripping)) {
            // Closed viewers stay in the list and are passed over here; the pointer turns null
            // once the socket is deleted.
            if (!socket || socket->state() != QAbstractSocket::ConnectedState)
                continue;
            // The property holds what is still unsent. Either beginning is 25 bytes long, so it
            // lasts 25 ticks, and from then on each tick sends an "x".
            const QByteArray rest = socket->property("answer").toByteArray();
            socket->write(rest.isEmpty() ? QByteArray("x") : rest.left(1));
            socket->setProperty("answer", rest.mid(1));
        }
    });
    connect(&m_server, &QTcpServer::newConnection, this, &StallingStreamSource::onConnection);
    m_server.listen(QHostAddress::LocalHost, 0);
}

StallingStreamSource::~StallingStreamSource()
{
    m_drip.stop();
    m_server.close();
}

QString StallingStreamSource::url(const QString &scheme, const QString &path) const
{
    return scheme + QStringLiteral("://127.0.0.1:") + QString::number(m_server.serverPort()) + QLatin1Char('/') + path;
}

void StallingStreamSource::onConnection()
{
    while (QTcpSocket *viewer = m_server.nextPendingConnection()) {
        ++m_connections;
        connect(viewer, &QTcpSocket::disconnected, viewer, &QObject::deleteLater);
        switch (m_kind) {
        case silent:
            // The request is read and dropped, so the viewer sees it accepted but gets no answer.
            connect(viewer, &QTcpSocket::readyRead, viewer, [viewer] { viewer->readAll(); });
            break;
        case trickling:
            connect(viewer, &QTcpSocket::readyRead, viewer, [this, viewer] {
                const QByteArray request = viewer->readAll();
                // Later requests from the same viewer are dropped and do not start the answer
                // again.
                if (m_dripping.contains(viewer))
                    return;
                viewer->setProperty("answer", answerStart(request));
                m_dripping.append(viewer);
                if (!m_drip.isActive())
                    m_drip.start();
            });
            break;
        case delayed:
            relay(viewer);
            break;
        }
    }
}

void StallingStreamSource::relay(QTcpSocket *viewer)
{
    // What the viewer sends while it is held waits for the source.
    auto *source = new QTcpSocket(viewer);
    const auto pass = [](QTcpSocket *from, QTcpSocket *to) {
        if (to->state() == QAbstractSocket::ConnectedState)
            to->write(from->readAll());
    };
    connect(viewer, &QTcpSocket::readyRead, source, [=] { pass(viewer, source); });
    connect(source, &QTcpSocket::readyRead, viewer, [=] { pass(source, viewer); });
    // The held bytes have already raised readyRead and would not raise it again by themselves, so
    // connecting has to push them on.
    connect(source, &QTcpSocket::connected, viewer, [=] { pass(viewer, source); });
    // The viewer is closed gently so that bytes already written to it still go out; when the
    // viewer leaves, the source is simply aborted.
    connect(source, &QTcpSocket::disconnected, viewer, [viewer] { viewer->disconnectFromHost(); });
    connect(viewer, &QTcpSocket::disconnected, source, [source] { source->abort(); });
    // With the source as context, the timer is dropped if the viewer goes away before the delay is
    // over.
    QTimer::singleShot(m_delay_ms, source, [this, source] { source->connectToHost(m_upstreamHost, m_upstreamPort); });
}

} // namespace kelzo::test
