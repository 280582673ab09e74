#pragma once

// A TCL set's LAN remote port on loopback: it reads length-framed payloads,
// answers the identity with a scripted reply (whole or in two chunks) and
// keeps every payload it received, in order.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

namespace kelzo::test {

class FakeTclTv : public QObject
{
    Q_OBJECT
public:
    explicit FakeTclTv(QObject *parent = nullptr);
    ~FakeTclTv() override;

    // Payload sent back to the first frame of a connection; empty: no answer.
    void setReply(const QByteArray &payload, bool splitInTwo = false);
    quint16 port() const { return m_server.serverPort(); }
    QList<QByteArray> payloads() const { return m_payloads; }
    int connections() const { return m_connections; }

private:
    void onFrame(QTcpSocket *socket, const QByteArray &payload);

    QTcpServer m_server;
    QByteArray m_reply;
    bool m_split = false;
    QList<QByteArray> m_payloads;
    int m_connections = 0;
};

} // namespace kelzo::test
