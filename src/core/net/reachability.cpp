#include "core/net/reachability.h"

#include "core/data/device_item.h"

#include <QCoro/QCoroSignal>
#include <QHostAddress>
#include <QRegularExpression>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <memory>

namespace kelzo {

namespace {

bool probeableAddress(const QString &address)
{
    if (address.isEmpty() || address == kDemoAddress || address == kNoLoginAddress)
        return false;
    QHostAddress ip;
    if (ip.setAddress(address))
        return !ip.isNull() && !ip.isBroadcast() && !ip.isMulticast();
    // A host name: letters, digits, dots and dashes only.
    for (const QChar c : address)
        if (!(c.isLetterOrNumber() || c == u'.' || c == u'-'))
            return false;
    // Dotted numbers that did not parse as an address (such as 300.1.1.1).
    return address.contains(QRegularExpression(QStringLiteral("[A-Za-z]")));
}

// Settles once: the first connect or refusal gives true; false when every
// socket has failed otherwise or the time-out has passed.
class Probe : public QObject
{
    Q_OBJECT
public:
    Probe(const QString &address, const QList<quint16> &ports, int timeout_ms)
    {
        m_pending = int(ports.size());
        for (quint16 port : ports) {
            auto *socket = new QTcpSocket(this);
            connect(socket, &QTcpSocket::connected, this, [this] { settle(true); });
            connect(socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
                if (error == QAbstractSocket::ConnectionRefusedError || error == QAbstractSocket::RemoteHostClosedError)
                    settle(true);
                else if (--m_pending <= 0)
                    settle(false);
            });
            socket->connectToHost(address, port);
        }
        QTimer::singleShot(timeout_ms, this, [this] { settle(false); });
        if (ports.isEmpty())
            QTimer::singleShot(0, this, [this] { settle(false); });
    }

    QCoro::Task<bool> result()
    {
        if (!m_done)
            co_await qCoro(this, &Probe::settled);
        co_return m_result;
    }

Q_SIGNALS:
    void settled();

private:
    void settle(bool reachable)
    {
        if (m_done)
            return;
        m_done = true;
        m_result = reachable;
        for (QTcpSocket *socket : findChildren<QTcpSocket *>())
            socket->abort();
        Q_EMIT settled();
    }

    int m_pending = 0;
    bool m_done = false;
    bool m_result = false;
};

} // namespace

QCoro::Task<bool> pingDevice(QString address, QList<quint16> ports, int timeout_ms)
{
    address = address.trimmed();
    if (!probeableAddress(address))
        co_return false;
    auto probe = std::make_unique<Probe>(address, ports, timeout_ms);
    co_return co_await probe->result();
}

} // namespace kelzo

#include "reachability.moc"
