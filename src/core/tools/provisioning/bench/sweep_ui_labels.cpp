#include "core/tools/provisioning/bench/sweep_ui_labels.h"

#include <QStringList>

namespace kelzo::provisioning {

QString SweepUiLabels::identityLine(const Ip687DeviceIdentity &identity, const QString &sweptIp)
{
    QStringList parts{(identity.role == DeviceRole::encoder ? QStringLiteral("Encoder") : QStringLiteral("Decoder"))
                      + QStringLiteral(" \u00b7 MAC ") + identity.reading.mac};
    if (identity.reading.ip != sweptIp)
        parts << QStringLiteral("reports ") + identity.reading.ip;
    if (identity.isFactoryMac)
        parts << QStringLiteral("factory MAC");
    return parts.join(QStringLiteral(" \u00b7 "));
}

QString SweepUiLabels::dispositionShortLabel(SweepHostDisposition disposition)
{
    switch (disposition) {
    case SweepHostDisposition::dead:
        return QStringLiteral("offline");
    case SweepHostDisposition::factoryPresent:
        return QStringLiteral("factory");
    case SweepHostDisposition::inRegistry:
        return QStringLiteral("in job");
    case SweepHostDisposition::acknowledged:
        return QStringLiteral("ignored");
    case SweepHostDisposition::unregisteredIp687:
        return QStringLiteral("not in job");
    case SweepHostDisposition::registryMacElsewhere:
        return QStringLiteral("MAC at wrong IP");
    case SweepHostDisposition::registryMacMismatch:
        return QStringLiteral("MAC mismatch");
    case SweepHostDisposition::foreignHost:
        return QStringLiteral("unknown host");
    case SweepHostDisposition::unreadable:
        break;
    }
    return QStringLiteral("no details");
}

QString SweepUiLabels::factoryReachability(bool decoderAlive, const QString &decoderIp, bool encoderAlive,
                                          const QString &encoderIp)
{
    const auto state = [](bool alive) { return alive ? QStringLiteral("up") : QStringLiteral("down"); };
    return QStringLiteral("Factory: ") + encoderIp + u' ' + state(encoderAlive) + QStringLiteral(" \u00b7 ") + decoderIp
           + u' ' + state(decoderAlive);
}

QString SweepUiLabels::simulatedMark(bool preview)
{
    return preview ? QStringLiteral("Preview (simulated) \u00b7 ") : QString();
}

QString SweepUiLabels::sweepSummaryLine(int aliveCount, bool stoppedEarly, int conflictCount, bool channelScan,
                                        int unitCount, const QDateTime &time)
{
    const QString dot = QStringLiteral(" \u00b7 ");
    const QString t = time.toLocalTime().toString(QStringLiteral("HH:mm:ss"));
    if (channelScan) {
        const QString units = unitCount == 1 ? QStringLiteral("1 unit") : QStringLiteral("%1 units").arg(unitCount);
        const QString onMap =
            aliveCount == 1 ? QStringLiteral("1 IP on map") : QStringLiteral("%1 IPs on map").arg(aliveCount);
        return t + dot + units + dot + onMap + (stoppedEarly ? dot + QStringLiteral("stopped early") : QString());
    }
    if (stoppedEarly)
        return t + dot + QString::number(aliveCount) + QStringLiteral(" online") + dot + QStringLiteral("stopped early");
    return t + dot + QString::number(aliveCount) + QStringLiteral(" online") + dot + QString::number(conflictCount)
           + QStringLiteral(" need attention");
}

} // namespace kelzo::provisioning
