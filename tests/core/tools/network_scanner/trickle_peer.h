#pragma once

// A web server that answers every request with its head at once and then
// one byte of body at a time, a byte per tick, for as long as the client
// stays: each gap is short, the whole answer would take hours.
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace kelzo::test {

class TricklePeer : public QObject
{
public:
    explicit TricklePeer(int tick_ms = 50) : m_tick_ms(tick_ms)
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = m_server.nextPendingConnection()) {
                ++connections;
                connect(s, &QTcpSocket::readyRead, this, [this, s] { answer(s); });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }

    bool listen(const QHostAddress &address = QHostAddress::LocalHost, quint16 port = 0)
    {
        return m_server.listen(address, port);
    }
    quint16 port() const { return m_server.serverPort(); }
    QString url(const QString &host = QStringLiteral("127.0.0.1")) const
    {
        return QStringLiteral("http://%1:%2/").arg(host).arg(port());
    }

    int connections = 0;
    int requests = 0;
    qint64 bodyBytesSent = 0;

private:
    void answer(QTcpSocket *s)
    {
        const QByteArray request = s->readAll();
        if (!request.contains("\r\n\r\n") || s->property("answered").toBool())
            return;
        s->setProperty("answered", true);
        ++requests;
        s->write("HTTP/1.1 200 OK\r\nServer: trickle\r\nContent-Type: text/html\r\nContent-Length: 1000000\r\n\r\n");
        auto *tick = new QTimer(s);
        QPointer<QTcpSocket> socket(s);
        connect(tick, &QTimer::timeout, s, [this, socket] {
            if (!socket || socket->state() != QAbstractSocket::ConnectedState)
                return;
            socket->write("x");
            ++bodyBytesSent;
        });
        tick->start(m_tick_ms);
    }

    QTcpServer m_server;
    const int m_tick_ms;
};

} // namespace kelzo::test
