#include "core/remotes/hub/remote_member_reachability.h"

#include "core/common/signal_latch.h"
#include "core/remotes/remote_pair_store.h"

#include <QCoro/QCoroSignal>
#include <QHash>
#include <QPointer>
#include <QTcpSocket>
#include <memory>

namespace kelzo::hub {

QList<quint16> RemoteMemberReachability::portsFor(const QString &kvId)
{
    static const QHash<QString, QList<quint16>> ports{
        {QStringLiteral("-10"), {8060}},
        {QStringLiteral("-11"), {8002, 8001}},
        {QStringLiteral("-12"), {3001}},
        {QStringLiteral("-21"), {7345, 9000}},
        {QStringLiteral("-14"), {6466, 6553, 5555}},
        {QStringLiteral("-16"), {6466, 5555}},
        {QStringLiteral("-17"), {49152, 49153, 49154}},
        {QStringLiteral("-18"), {80, 443, 23, 8080}},
        {QStringLiteral("-19"), {80}},
        {QStringLiteral("-20"), {80}},
    };
    return ports.value(kvId);
}

QList<quint16> RemoteMemberReachability::probePortsOf(const DeviceItem &record)
{
    const QString kind = record.kvId.isSet() ? record.kvId.get() : QString();
    QList<quint16> ports = portsFor(kind);
    if (kind == QLatin1String("-17") && record.data.isSet()) {
        const std::optional<int> companion = RemotePairStore::readAppleTvPort(record);
        if (companion && *companion >= 1 && *companion <= 65535) {
            ports.removeAll(quint16(*companion));
            ports.prepend(quint16(*companion));
        }
    }
    return ports;
}

QCoro::Task<bool> RemoteMemberReachability::probe(DeviceItem record, int timeout_ms)
{
    const QString host = record.ipaddr.isSet() ? record.ipaddr.get().trimmed() : QString();
    const QList<quint16> ports = probePortsOf(record);
    if (host.isEmpty() || ports.isEmpty())
        co_return false;

    // The sockets are children of the latch, so they go with it.
    auto latch = std::make_unique<SignalLatch>();
    auto connected = std::make_shared<bool>(false);
    auto failures = std::make_shared<int>(0);
    const int total = int(ports.size());
    SignalLatch *settled = latch.get();
    for (const quint16 port : ports) {
        auto *socket = new QTcpSocket(settled);
        QObject::connect(socket, &QTcpSocket::connected, settled, [settled, connected] {
            *connected = true;
            settled->release();
        });
        QObject::connect(socket, &QTcpSocket::errorOccurred, settled, [settled, failures, total] {
            if (++*failures >= total)
                settled->release();
        });
        socket->connectToHost(host, port);
    }
    if (!settled->isReleased())
        co_await qCoro(settled, &SignalLatch::released, std::chrono::milliseconds(timeout_ms));
    for (QTcpSocket *socket : settled->findChildren<QTcpSocket *>()) {
        socket->disconnect();
        socket->abort();
    }
    co_return *connected;
}

} // namespace kelzo::hub
