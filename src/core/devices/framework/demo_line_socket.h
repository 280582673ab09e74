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

    // A connection a device of the demo at `from` opened to a listener of
    // the session: connected already; once the session takes it, it reads
    // `bytes` and sees the device close, each on a later turn of the loop.
    // What is written on it goes nowhere.
    static DemoLineSocket *incoming(const QString &from, const QByteArray &bytes, QObject *parent);
    // The session took the connection from its listener.
    void takenBySession();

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
    void peerClosed();

    std::weak_ptr<DemoEndpoint> m_demo;
    DemoEndpoint::Line m_line;
    QByteArray m_incoming;
    // Opened by the demo's device, not by the session.
    bool m_accepted = false;
    // What the device sends on it, held until the session takes it.
    QByteArray m_unsent;
};

} // namespace kelzo
