#include "ui/tools/provisioning/results/manual_provisioning_guide.h"

#include "core/tools/provisioning/default_identities.h"
#include "core/tools/provisioning/provision_job.h"
#include "core/tools/provisioning/provisioning_rules.h"
#include "core/tools/provisioning/wizard/av_ui_labels.h"

namespace kelzo::provisioning {

bool ManualProvisioningGuide::isAdHoc(const ProvisionJob &job)
{
    return PortIsolation::usesAdHocManualProvisioning(job.portIsolationMode, job.usePortPlanTemplate);
}

QString ManualProvisioningGuide::pcOnSubnetBullet(const QString &prefix, bool checked,
                                                  const std::optional<QString> &localPcIp)
{
    QString line = QStringLiteral("PC on ") + prefix + QStringLiteral("0/24");
    if (localPcIp && localPcIp->startsWith(prefix))
        return line + QStringLiteral(" (") + *localPcIp + QStringLiteral(" detected)");
    if (checked)
        return line + QStringLiteral(" (not detected — set a static IP here)");
    return line;
}

QStringList ManualProvisioningGuide::beforeRunBullets(const ProvisionJob &job, bool checked,
                                                      const std::optional<QString> &localPcIp)
{
    const QString prefix = EndpointBench::benchSubnetPrefix(job.endpointProductLine);
    switch (job.endpointProductLine) {
    case EndpointProductLine::kv687:
        return {pcOnSubnetBullet(prefix, checked, localPcIp), QStringLiteral("Encoders at .55 · decoders at .56")};
    case EndpointProductLine::kv681:
        return {pcOnSubnetBullet(prefix, checked, localPcIp), QStringLiteral("Encoders at .11 · decoders at .12")};
    case EndpointProductLine::kv763tr:
        return {pcOnSubnetBullet(prefix, checked, localPcIp),
                QStringLiteral("Factory units at 192.168.0.200 — allocate matches by zuZe channel id")};
    case EndpointProductLine::kv691:
    case EndpointProductLine::kv697:
    case EndpointProductLine::kv726:
        break;
    }
    return {QStringLiteral("Connect one encoder or decoder at a time."), QStringLiteral("Keep your port plan handy.")};
}

QString ManualProvisioningGuide::connectHeadline(bool adHoc, bool pair, int port, DeviceRole role, int index,
                                                 std::optional<int> total)
{
    if (pair)
        return QStringLiteral("Step %1 · encoder + decoder").arg(index);
    if (adHoc)
        return QStringLiteral("Unit %1 · ").arg(index) + AvUiLabels::deviceRoleOr(role, QString());
    return QStringLiteral("Step %1 of %2 · Port %3").arg(index).arg(total.value_or(index)).arg(port);
}

QStringList ManualProvisioningGuide::connectChecklist(bool adHoc, bool pair, const ProvisionJob &job, int port,
                                                      std::optional<DeviceRole> role)
{
    const QString whenReady = QStringLiteral("Click the button below when ready.");
    if (pair)
        return {QStringLiteral("Plug one encoder and one decoder at factory IP."),
                QStringLiteral("Each takes the next free IP from its own pool."), whenReady};
    if (adHoc && role && EndpointProductLineExt::usesDistinctFactoryIpsPerRole(job.endpointProductLine)) {
        const QString ip = DefaultIdentities::forModel(job.endpointModelFor(*role), *role).factoryIp;
        const QString word = *role == DeviceRole::encoder ? QStringLiteral("encoder") : QStringLiteral("decoder");
        return {QStringLiteral("Plug the ") + word + QStringLiteral(" at ") + ip + QStringLiteral("."),
                QStringLiteral("Click the button below when it answers.")};
    }
    if (adHoc && job.endpointProductLine == EndpointProductLine::kv763tr) {
        const QString ip = DefaultIdentities::forModel(EndpointModel::kv763, DeviceRole::decoder).factoryIp;
        return {QStringLiteral("Plug the unit at ") + ip + QStringLiteral(" (shared factory IP)."),
                QStringLiteral("Detect / auto bench selects by zuZe channel id."), whenReady};
    }
    if (!adHoc)
        return {QStringLiteral("Only the device on port %1 should be connected.").arg(port), whenReady};
    return {QStringLiteral("Connect only the unit you are configuring."), whenReady};
}

QString ManualProvisioningGuide::title(ManualGuideVariant variant, const ProvisionJob &job, const Wait &wait)
{
    if (variant == ManualGuideVariant::beforeRun)
        return QStringLiteral("Before you start");
    if (wait.port && wait.index)
        return connectHeadline(isAdHoc(job), wait.pair, *wait.port, wait.role.value_or(DeviceRole::encoder), *wait.index,
                               wait.total);
    return QStringLiteral("Connect one device");
}

QStringList ManualProvisioningGuide::bullets(ManualGuideVariant variant, const ProvisionJob &job, const Wait &wait,
                                             bool checked, const std::optional<QString> &localPcIp)
{
    if (variant == ManualGuideVariant::beforeRun)
        return beforeRunBullets(job, checked, localPcIp);
    if (wait.port)
        return connectChecklist(isAdHoc(job), wait.pair, job, *wait.port, wait.role);
    return {QStringLiteral("Connect a single endpoint.")};
}

QString ManualProvisioningGuide::confirmLabel(const ProvisionJob &job, const Wait &wait)
{
    if (wait.pair)
        return QStringLiteral("Both connected — start");
    if (isAdHoc(job))
        return QStringLiteral("Connected — configure");
    return QStringLiteral("Port %1 ready — configure").arg(wait.port ? QString::number(*wait.port) : QString());
}

} // namespace kelzo::provisioning
