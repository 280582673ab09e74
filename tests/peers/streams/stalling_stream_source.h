#pragma once

// A stream source on loopback that takes the viewer's connection and then
// stalls it as a camera that hangs does: it sends nothing, or it begins its
// answer and sends one byte a second. Its healthy neighbour holds a
// connection back a while and then relays it to a real source, as a camera
// that is slow to send its first picture.
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace kelzo::test {

class StallingStreamSource : public QObject
{
    Q_OBJECT
public:
    enum Kind { silent, trickling, delayed };
    Q_ENUM(Kind)

    // `upstream` ("host:port") and `delay_ms` are for `delayed`.
    explicit StallingStreamSource(Kind kind, const QString &upstream = QString(), int delay_ms = 5000,
                                  QObject *parent = nullptr);
    ~StallingStreamSource() override;

    bool isListening() const { return m_server.isListening(); }
    // The address with `scheme` ("rtsp", "http") and `path`.
    QString url(const QString &scheme, const QString &path = QStringLiteral("cam")) const;
    int connections() const { return m_connections; }

private:
    void onConnection();
    void relay(QTcpSocket *viewer);

    Kind m_kind;
    QString m_upstreamHost;
    quint16 m_upstreamPort = 0;
    int m_delay_ms;
    QTcpServer m_server;
    QTimer m_drip;
    QList<QPointer<QTcpSocket>> m_dripping;
    int m_connections = 0;
};

} // namespace kelzo::test
