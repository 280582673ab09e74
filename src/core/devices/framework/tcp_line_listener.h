#pragma once

// A listener for a device's connections on a local TCP port.
#include "core/devices/framework/line_listener.h"

class QTcpServer;

namespace kelzo {

class TcpLineListener : public LineListener
{
    Q_OBJECT
public:
    explicit TcpLineListener(QObject *parent = nullptr);
    ~TcpLineListener() override;

    bool listen(const QHostAddress &address, quint16 port) override;
    void close() override;
    bool isListening() const override;
    QHostAddress serverAddress() const override;
    quint16 serverPort() const override;
    QString errorString() const override;
    QTcpSocket *nextPendingConnection() override;

private:
    QTcpServer *m_server;
};

} // namespace kelzo
