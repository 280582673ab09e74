/*
 * Listens on a free loopback port from construction on and answers whatever a client sends with a
 * 401 asking for Basic credentials, without looking at any it was given.
 */
#include "peers/streams/fake_rtsp_camera.h"

#include <QTcpSocket>

namespace kelzo::test {

RejectingRtspCamera::RejectingRtspCamera()
{
    listen(QHostAddress::LocalHost, 0);
    connect(this, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = nextPendingConnection()) {
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                const QByteArray request = socket->readAll();
                const qsizetype at = request.indexOf("CSeq:");
                // The reply must repeat the request's number for the client to match them. From
                // "CSeq: 3" the five characters of the name are skipped and the rest up to the
                // line end is trimmed to "3".
                const QByteArray cseq =
                    at < 0 ? QByteArray("1") : request.mid(at + 5, request.indexOf('\r', at) - at - 5).trimmed();
                socket->write("RTSP/1.0 401 Unauthorized\r\nCSeq: " + cseq
                              + "\r\nWWW-Authenticate: Basic realm=\"cam\"\r\nContent-Length: 0\r\n\r\n");
            });
        }
    });
}

QString RejectingRtspCamera::url(const QString &path) const
{
    return QStringLiteral("rtsp://127.0.0.1:%1/%2").arg(serverPort()).arg(path);
}

} // namespace kelzo::test
