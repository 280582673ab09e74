#include "core/tools/network_scanner/host_probe.h"

#include "core/tools/network_scanner/socket_deadline.h"

#include <QCoro/QCoroSignal>
#include <QElapsedTimer>
#include <QStringList>
#include <QTcpSocket>
#include <QTimer>
#include <memory>

namespace kelzo::scanner {

namespace {

// One connect per port at once; settles on the first accepted connect, when
// every connect failed, or at the time-out. Settling aborts what still runs.
class ParallelConnects : public QObject
{
    Q_OBJECT
public:
    ParallelConnects(const QString &host, const QList<quint16> &ports, int timeout_ms)
    {
        m_clock.start();
        m_pending = int(ports.size());
        for (quint16 port : ports) {
            auto *socket = new QTcpSocket(this);
            connect(socket, &QTcpSocket::connected, this, [this] {
                settle(HostProbeResult{true, int(m_clock.elapsed())});
            });
            connect(socket, &QTcpSocket::errorOccurred, this, [this] {
                if (--m_pending <= 0)
                    settle(HostProbeResult::unreachable());
            });
            socket->connectToHost(host, port);
        }
        m_deadline.setSingleShot(true);
        connect(&m_deadline, &QTimer::timeout, this, [this] { settle(HostProbeResult::unreachable()); });
        m_deadline.start(std::max(0, timeout_ms));
    }

    QCoro::Task<HostProbeResult> result()
    {
        if (!m_done)
            co_await qCoro(this, &ParallelConnects::settled);
        co_return m_result;
    }

Q_SIGNALS:
    void settled();

private:
    void settle(HostProbeResult result)
    {
        if (m_done)
            return;
        m_done = true;
        m_result = result;
        m_deadline.stop();
        for (QTcpSocket *socket : findChildren<QTcpSocket *>()) {
            socket->disconnect(this);
            socket->abort();
        }
        Q_EMIT settled();
    }

    QElapsedTimer m_clock;
    QTimer m_deadline;
    int m_pending = 0;
    bool m_done = false;
    HostProbeResult m_result;
};

} // namespace

QCoro::Task<HostProbeResult> HostProbe::probe(QString host, Options options)
{
    if (options.ports.isEmpty())
        co_return HostProbeResult::unreachable();
    if (options.parallelPorts) {
        auto connects = std::make_unique<ParallelConnects>(host, options.ports, options.timeout_ms);
        co_return co_await connects->result();
    }
    QElapsedTimer clock;
    clock.start();
    for (quint16 port : std::as_const(options.ports)) {
        QTcpSocket socket;
        const bool accepted = co_await SocketDeadline::connect(socket, host, port, options.timeout_ms);
        socket.abort();
        if (accepted)
            co_return HostProbeResult{true, int(clock.elapsed())};
    }
    co_return HostProbeResult::unreachable();
}

QString HostProbe::reachabilityDescriptionFor(ScanTuningProfile profile)
{
    QStringList ports;
    for (quint16 port : ScanRunOptions::forProfile(profile).probePorts)
        ports.append(QString::number(port));
    return QStringLiteral("TCP ports ") + ports.join(QStringLiteral(", "));
}

} // namespace kelzo::scanner

#include "host_probe.moc"
