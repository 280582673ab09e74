/*
 * Each connection has its own buffer and first-frame flag, shared with its readyRead handler,
 * while payloads and the reply are common to all connections. Bytes collect until a frame is
 * complete; each payload is stored, and the first also triggers onFrame().
 */
#include "peers/tcl/fake_tcl_tv.h"

#include <QTimer>
#include <memory>

namespace kelzo::test {

FakeTclTv::FakeTclTv(QObject *parent) : QObject(parent)
{
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            ++m_connections;
            socket->setParent(this);
            auto buffer = std::make_shared<QByteArray>();
            auto first = std::make_shared<bool>(true);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer, first] {
                *buffer += socket->readAll();
                // One readyRead can bring part of a frame or several frames.
                while (buffer->size() >= 4) {
                    // The length is big-endian and excludes its own four bytes: 00 00 01 02 means
                    // 258. The quint8 casts keep bytes above 127 from being sign-extended.
                    const quint32 n = (quint32(quint8((*buffer)[0])) << 24) | (quint32(quint8((*buffer)[1])) << 16)
                                      | (quint32(quint8((*buffer)[2])) << 8) | quint32(quint8((*buffer)[3]));
                    if (buffer->size() < 4 + qsizetype(n))
                        break;
                    const QByteArray payload = buffer->mid(4, n);
                    buffer->remove(0, 4 + qsizetype(n));
                    m_payloads.append(payload);
                    if (*first) {
                        *first = false;
                        onFrame(socket, payload);
                    }
                }
            });
        }
    });
}

FakeTclTv::~FakeTclTv()
{
    m_server.close();
}

void FakeTclTv::setReply(const QByteArray &payload, bool splitInTwo)
{
    m_reply = payload;
    m_split = splitInTwo;
}

void FakeTclTv::onFrame(QTcpSocket *socket, const QByteArray &)
{
    if (m_reply.isEmpty())
        return;
    const auto n = quint32(m_reply.size());
    QByteArray frame;
    frame.append(char(n >> 24)).append(char(n >> 16)).append(char(n >> 8)).append(char(n));
    frame += m_reply;
    if (!m_split) {
        socket->write(frame);
        return;
    }
    // Six bytes are the length and two payload bytes, so the client first sees an incomplete
    // frame.
    socket->write(frame.left(6));
    socket->flush();
    // The socket may be deleted during the delay; the QPointer then becomes null.
    QPointer<QTcpSocket> guard(socket);
    const QByteArray rest = frame.mid(6);
    QTimer::singleShot(100, this, [guard, rest] {
        if (guard)
            guard->write(rest);
    });
}

} // namespace kelzo::test
