#pragma once

// A TCP socket whose peer is a demo device in this process: it "connects" to
// whatever address it is given, hands what is written to the demo endpoint's
// command line and reads back what the endpoint answers, with the signals of
// a socket (connected, readyRead, disconnected, errorOccurred) coming from
// the event loop as a network socket's would. The session above it cannot
// tell it from a connection to a device.
#include "core/devices/framework/demo_endpoint.h"

#include <QByteArray>
#include <QTcpSocket>
#include <memory>

namespace kelzo {

class DemoLineSocket : public QTcpSocket
{
    Q_OBJECT
public:
    DemoLineSocket(std::weak_ptr<DemoEndpoint> demo, QObject *parent = nullptr);
    ~DemoLineSocket() override;

    void connectToHost(const QString &host, quint16 port, OpenMode mode = ReadWrite,
                       NetworkLayerProtocol protocol = AnyIPProtocol) override;
    void disconnectFromHost() override;
    qint64 bytesAvailable() const override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    void becomeConnected(OpenMode mode);
    void deliver(const QByteArray &bytes);
    void refuse();

    std::weak_ptr<DemoEndpoint> m_demo;
    DemoEndpoint::Line m_line;
    QByteArray m_incoming;
};

} // namespace kelzo
