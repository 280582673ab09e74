#include "core/devices/ip694/ip694_reclaim.h"

#include "core/common/error_text.h"
#include "core/devices/ip694/ip694_allocate.h"
#include "core/devices/ip694/ip694_post_allocate.h"

#include <QCoro/QCoroTimer>
#include <QDebug>
#include <QElapsedTimer>
#include <exception>

namespace kelzo::ip694 {

using namespace std::chrono_literals;

QCoro::Task<bool> Ip694Reclaim::waitReachable(Ip694UdpClient client, QString host, std::chrono::milliseconds budget)
{
    QElapsedTimer started;
    started.start();
    while (std::chrono::milliseconds(started.elapsed()) < budget) {
        const bool answered = co_await client.pingReachable(host);
        if (answered)
            co_return true;
        co_await QCoro::sleepFor(500ms);
    }
    co_return false;
}

QCoro::Task<Ip694ReclaimResult> Ip694Reclaim::run(QString channelId, std::optional<QString> displayName,
                                                  QString sessionIp, QString targetIp, Ip694UdpClient client)
{
    const QString channel = Ip694Allocate::normalizeChannelId(channelId);
    sessionIp = sessionIp.trimmed();
    targetIp = targetIp.trimmed();
    if (channel.isEmpty() || sessionIp.isEmpty() || targetIp.isEmpty())
        co_return Ip694ReclaimResult{QString(), 0, QStringLiteral("channelId, sessionIp, and targetIp required"),
                                     std::nullopt};

    if (sessionIp == kFactoryAddress) {
        qInfo().noquote() << QStringLiteral("Ip694Reclaim: already at factory %1 — skip SCHD, allocate+polish").arg(sessionIp);
    } else {
        QString error;
        try {
            co_await client.sendSchdReset(channel, sessionIp);
        } catch (const std::exception &e) {
            error = errorText(e);
        }
        if (!error.isEmpty())
            co_return Ip694ReclaimResult{targetIp, 0, QStringLiteral("Factory reset failed: ") + error, std::nullopt};
        const bool atFactory = co_await waitReachable(client, kFactoryAddress, 45s);
        if (!atFactory)
            qInfo().noquote() << QStringLiteral("Ip694Reclaim: factory 192.168.0.200 not pingable yet; continuing allocate");
    }

    const Ip694SendResult allocated = co_await client.sendAllocate(channel, targetIp, true);
    qInfo().noquote() << QStringLiteral("Ip694Reclaim: allocate %1 → %2 echo=%3")
                             .arg(channel, targetIp, allocated.echo ? QStringLiteral("true") : QStringLiteral("false"));
    const bool atTarget = co_await waitReachable(client, targetIp, 12s);
    if (!atTarget)
        co_await QCoro::sleepFor(800ms);

    const Ip694PostAllocateResult polished = co_await Ip694PostAllocate::run(channel, targetIp, client, displayName);
    if (polished.error)
        co_return Ip694ReclaimResult{targetIp, polished.acks, polished.error, std::nullopt};
    std::optional<QString> warning = polished.warning;
    if (!allocated.echo) {
        const QString noEcho = QStringLiteral("Unit may not have left the factory address — confirm connectivity");
        warning = warning ? *warning + QStringLiteral("; ") + noEcho : noEcho;
    }
    co_return Ip694ReclaimResult{targetIp, polished.acks, std::nullopt, warning};
}

} // namespace kelzo::ip694
