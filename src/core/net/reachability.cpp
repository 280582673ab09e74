/*
 * Finds out whether a device answers on the network by opening TCP connections to several ports at
 * the same time. Both entry points trim the address, turn down unsuitable ones without any
 * traffic, then create a Probe and await its result. The Probe starts connecting in its
 * constructor, and its sockets and timer all end in settle, which keeps the first outcome. The two
 * differ in whether a refused connection is already enough of an answer.
 */
#include "core/net/reachability.h"

#include "core/common/demo_address.h"

#include <QCoro/QCoroSignal>
#include <QHostAddress>
#include <QRegularExpression>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <memory>

namespace kelzo {

namespace {

// Literal addresses are tested as such; other text must look like a host name with at least one
// Latin letter.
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

// Settles once: an accepted connect gives `service`; a refusal gives
// `hostOnly`, at once when `waitForService` is off and otherwise once every
// socket has ended or the time-out has passed; `none` when nothing answered.
class Probe : public QObject
{
    Q_OBJECT
public:
    Probe(const QString &address, const QList<quint16> &ports, int timeout_ms, bool waitForService)
        : m_waitForService(waitForService)
    {
        // Set to the full count before the first connect, so an early failure of one socket cannot
        // bring it to zero while others are still to be started.
        m_pending = int(ports.size());
        for (quint16 port : ports) {
            auto *socket = new QTcpSocket(this);
            connect(socket, &QTcpSocket::connected, this, [this] { settle(Reach::service); });
            connect(socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
                // A refusal or a close by the peer proves that a host is there, even though no
                // service accepted.
                if (error == QAbstractSocket::ConnectionRefusedError || error == QAbstractSocket::RemoteHostClosedError) {
                    m_hostAnswered = true;
                    if (!m_waitForService)
                        settle(Reach::hostOnly);
                }
                // With ports 80 and 443, a refusal on 80 leaves one pending; if 443 then fails
                // too, the outcome is hostOnly without waiting for the time-out.
                if (--m_pending <= 0)
                    settle(m_hostAnswered ? Reach::hostOnly : Reach::none);
            });
            socket->connectToHost(address, port);
        }
        QTimer::singleShot(timeout_ms, this, [this] { settle(m_hostAnswered ? Reach::hostOnly : Reach::none); });
        // Without sockets nothing would report before the time-out, so the outcome comes on the
        // next turn of the event loop.
        if (ports.isEmpty())
            QTimer::singleShot(0, this, [this] { settle(Reach::none); });
    }

    QCoro::Task<Reach> result()
    {
        // The signal is emitted once only, so waiting for it after the probe has settled would
        // never end.
        if (!m_done)
            co_await qCoro(this, &Probe::settled);
        co_return m_result;
    }

Q_SIGNALS:
    void settled();

private:
    void settle(Reach reach)
    {
        if (m_done)
            return;
        // Set before the sockets are aborted, so anything they signal while closing finds the
        // probe done and cannot change the result.
        m_done = true;
        m_result = reach;
        for (QTcpSocket *socket : findChildren<QTcpSocket *>())
            socket->abort();
        Q_EMIT settled();
    }

    const bool m_waitForService;
    int m_pending = 0;
    bool m_hostAnswered = false;
    bool m_done = false;
    Reach m_result = Reach::none;
};

} // namespace

// One refused port is enough for true, and the answer comes at once.
QCoro::Task<bool> pingDevice(QString address, QList<quint16> ports, int timeout_ms)
{
    address = address.trimmed();
    if (!probeableAddress(address))
        co_return false;
    auto probe = std::make_unique<Probe>(address, ports, timeout_ms, false);
    co_return co_await probe->result() != Reach::none;
}

QCoro::Task<Reach> probeDevice(QString address, QList<quint16> ports, int timeout_ms)
{
    address = address.trimmed();
    if (!probeableAddress(address))
        co_return Reach::none;
    // Waits past refusals, as another port may still accept: 80 refused and 443 accepted gives
    // service, while 80 refused and 443 silent gives hostOnly after the time-out.
    auto probe = std::make_unique<Probe>(address, ports, timeout_ms, true);
    co_return co_await probe->result();
}

} // namespace kelzo

#include "reachability.moc"
