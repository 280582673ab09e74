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

} // namespace kelzo::provisioning
