#include "core/tools/provisioning/wizard/device_journey_view.h"

#include "core/tools/provisioning/provision_job.h"
#include "core/tools/provisioning/provisioning_rules.h"

namespace kelzo::provisioning {

QString DeviceJourneyView::roleTitle(bool sequenceNumbering) const
{
    const int number = sequenceNumbering ? port : encoderIndex.value_or(port);
    return (role == DeviceRole::encoder ? QStringLiteral("Encoder") : QStringLiteral("Decoder")) +
           QStringLiteral(" #") + QString::number(number);
}

QString DeviceJourneyView::vlanLabel() const
{
    return QStringLiteral("%1").arg(vlan, 3, 10, QLatin1Char('0'));
}

QString DeviceJourneyView::networkSubtitle(const ProvisionJob &job) const
{
    const QString address = assignedIp ? *assignedIp : plannedIp ? *plannedIp : QStringLiteral("\u2014");
    if (Ip681Routing::usesSwitchVlanRouting(job.endpointProductLine, job.routingMode) && role == DeviceRole::encoder)
        return address + QStringLiteral(" \u2192 VLAN ") + vlanLabel();
    if (!assignedMac)
        return address;
    return address + QStringLiteral(" \u00b7 ") + *assignedMac;
}

} // namespace kelzo::provisioning
