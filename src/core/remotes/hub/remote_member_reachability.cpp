/*
 * Tells whether a record's host takes a TCP connection on one of its ports. The port list comes
 * from the kind's descriptor, with a port stored in the record moved to the front. One socket per
 * port then dials, all reporting to a shared latch that opens on the first connection or the last
 * failure. The waiting coroutine reads the outcome from a shared flag, so a time-out simply leaves
 * it false.
 */
#include "core/remotes/hub/remote_member_reachability.h"

#include "core/common/signal_latch.h"
#include "core/remotes/remote_brand.h"

#include <QCoro/QCoroSignal>
#include <QPointer>
#include <QTcpSocket>
#include <memory>

namespace kelzo::hub {

QList<quint16> RemoteMemberReachability::portsFor(const QString &kvId)
{
    const RemoteKindDescriptor *descriptor = remoteKindOf(kvId);
    return descriptor ? descriptor->hub.probePorts : QList<quint16>();
}

QList<quint16> RemoteMemberReachability::probePortsOf(const DeviceItem &record)
{
    const QString kind = record.kvId.isSet() ? record.kvId.get() : QString();
    QList<quint16> ports = portsFor(kind);
    const RemoteKindDescriptor *descriptor = remoteKindOf(kind);
    if (descriptor && descriptor->storedPort) {
        const std::optional<int> stored = descriptor->storedPort(record);
        // A value outside 1 to 65535 would wrap in the quint16 cast, so it is ignored. Removing
        // before prepending keeps each port single: 8001, 8002 with 8002 stored becomes 8002,
        // 8001.
        if (stored && *stored >= 1 && *stored <= 65535) {
            ports.removeAll(quint16(*stored));
            ports.prepend(quint16(*stored));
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
        // One refused port decides nothing; with three ports only the third failure opens the
        // latch early.
        QObject::connect(socket, &QTcpSocket::errorOccurred, settled, [settled, failures, total] {
            if (++*failures >= total)
                settled->release();
        });
        socket->connectToHost(host, port);
    }
    // The latch may already be open here, and waiting for a signal that has passed would last the
    // whole time-out.
    if (!settled->isReleased())
        co_await qCoro(settled, &SignalLatch::released, std::chrono::milliseconds(timeout_ms));
    for (QTcpSocket *socket : settled->findChildren<QTcpSocket *>()) {
        // Signals are cut first so that aborting the losing sockets can't call back into the
        // latch.
        socket->disconnect();
        socket->abort();
    }
    co_return *connected;
}

} // namespace kelzo::hub
