#pragma once

// A listener whose connections come from the devices of a demo in this
// process: it "listens" on whatever address and port it is given and binds
// nothing, and the demo endpoint hands it the connections its devices open
// to that address and port, with the signals coming from the event loop as a
// server's would.
#include "core/devices/framework/line_listener.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <memory>

namespace kelzo {

class DemoEndpoint;
class DemoLineSocket;

class DemoLineListener : public LineListener
{
    Q_OBJECT
public:
    DemoLineListener(std::weak_ptr<DemoEndpoint> demo, QObject *parent = nullptr);
    ~DemoLineListener() override;

    bool listen(const QHostAddress &address, quint16 port) override;
    void close() override;
    bool isListening() const override;
    QHostAddress serverAddress() const override;
    quint16 serverPort() const override;
    QString errorString() const override;
    QTcpSocket *nextPendingConnection() override;

    // A device of the demo at `from` connects to `host`:`port`, sends
    // `bytes` and closes; false when this listener does not listen there.
    bool takeConnection(const QString &from, const QString &host, quint16 port, const QByteArray &bytes);

private:
    std::weak_ptr<DemoEndpoint> m_demo;
    bool m_listening = false;
    QHostAddress m_address;
    quint16 m_port = 0;
    QString m_error;
    QList<QPointer<DemoLineSocket>> m_pending;
};

} // namespace kelzo
