#include "core/tools/provisioning/dry_run_planner.h"

#include "core/tools/provisioning/port_provision_script.h"
#include "core/tools/provisioning/provision_job.h"
#include "core/tools/provisioning/provisioning_rules.h"
#include "core/tools/provisioning/switch/switch_api.h"
#include "platform/kelzo_exception.h"

#include <QStringList>

namespace kelzo::provisioning {

namespace planner {

int debugVlanOf(int port)
{
    SwitchApi::checkPorts({port});
    return SwitchApi::kIsolationVlanBase + port;
}

} // namespace planner

QString DryRunPlanner::listPorts(const QList<int> &ports)
{
    QStringList parts;
    for (int p : ports)
        parts << QString::number(p);
    return parts.join(QStringLiteral(", "));
}

QString DryRunPlanner::readinessLabel(ApiReadiness readiness)
{
    switch (readiness) {
    case ApiReadiness::availableInApp:
        return QStringLiteral("Available in app (not wired to tool)");
    case ApiReadiness::stubOnly:
        return QStringLiteral("Tool stub only");
    case ApiReadiness::partial:
        return QStringLiteral("Partial — needs mapping/doc");
    case ApiReadiness::missing:
        break;
    }
    return QStringLiteral("Missing — needs API doc");
}

QString DryRunPlanner::toLogLine(const PlannedAction &a)
{
    QString line = QStringLiteral("[DRY RUN] %1 | %2 | %3: %4 (%5)")
                       .arg(a.phase, a.target, a.operation, a.detail, readinessLabel(a.readiness));
    if (a.appReference)
        line += QStringLiteral(" [") + *a.appReference + QLatin1Char(']');
    return line;
}

PlannedAction DryRunPlanner::_switch(const QString &detail, const QString &operation, const QString &phase,
                                     std::optional<ApiReadiness> readiness, std::optional<QString> appReference) const
{
    if (!m_job.switchModel)
        throw KelzoException(QStringLiteral("No switch model configured"));
    const SwitchModel model = *m_job.switchModel;
    return PlannedAction{phase, m_job.switchLabel(), operation, detail,
                         readiness.value_or(SwitchApiCapabilities::readiness(model, operation)),
                         readiness ? appReference : SwitchApiCapabilities::appReference(model, operation)};
}

PlannedAction DryRunPlanner::endpoint(EndpointModel model, const QString &operation, const QString &phase,
                                      const QString &detail)
{
    return PlannedAction{phase, EndpointModelExt::dropdownLabel(model), operation, detail,
                         EndpointApiCapabilities::readiness(model, operation),
                         EndpointApiCapabilities::appReference(model, operation)};
}

PlannedAction DryRunPlanner::_installer(const QString &detail, const QString &operation, const QString &phase)
{
    return PlannedAction{phase, QStringLiteral("Installer"), operation, detail, ApiReadiness::availableInApp,
                         QStringLiteral("Manual cabling — no switch port API")};
}

QList<PlannedAction> DryRunPlanner::buildFullPlan() const
{
    const QList<PortProvisionStep> steps = PortProvisionScript(m_job).buildPortSteps();
    const qsizetype n = steps.size();
    const bool automated = m_job.portIsolationMode == PortIsolationMode::switchAutomated;
    const QList<int> isolation = PortPlan::isolationPortsForJob(m_job.criticalPorts, m_job.portCount);
    const QString critical = listPorts(m_job.criticalPorts);
    const bool vlanRouting = Ip681Routing::usesSwitchVlanRouting(m_job.endpointProductLine, m_job.routingMode);
    QList<PlannedAction> plan;

    if (automated) {
        plan << _switch(QStringLiteral("Connect to %1 as %2").arg(m_job.switchIp, m_job.switchUsername),
                        QStringLiteral("connect"), QStringLiteral("Preflight"));
        plan << _switch(QStringLiteral("Keep ports %1 enabled on VLAN 001").arg(critical),
                        QStringLiteral("validateCriticalPorts"), QStringLiteral("Preflight"), ApiReadiness::availableInApp,
                        QStringLiteral("Orchestrator validation"));
        if (!isolation.isEmpty())
            plan << _switch(QStringLiteral("Disable ports %1 in one command (uplinks %2 stay enabled)")
                                .arg(listPorts(isolation), critical),
                            QStringLiteral("disablePorts"), QStringLiteral("Isolation"));
    } else {
        const bool adHoc = PortIsolation::usesAdHocManualProvisioning(m_job.portIsolationMode, m_job.usePortPlanTemplate);
        plan << _installer(adHoc ? QStringLiteral("Add encoder or decoder devices one at a time on the run step")
                                 : QStringLiteral("Connect one encoder or decoder at a time; unplug all others"),
                           QStringLiteral("manualPrep"), QStringLiteral("Before run"));
    }

    for (qsizetype i = 0; i < n; ++i) {
        const PortProvisionStep &s = steps[i];
        const QString phase = QStringLiteral("Port %1").arg(s.port);
        const EndpointModel model = m_job.endpointModelFor(s.role);
        const QString role = enumName(s.role);
        if (automated)
            plan << _switch(QStringLiteral("Enable port %1 for provisioning (one active port at a time)").arg(s.port),
                            QStringLiteral("enablePort"), phase);
        else
            plan << _installer(QStringLiteral("Connect only port %1 (%2); installer step %3 of %4")
                                   .arg(s.port)
                                   .arg(role)
                                   .arg(i + 1)
                                   .arg(n),
                               QStringLiteral("manualConnect"), phase);
        plan << endpoint(model, QStringLiteral("detect"), phase,
                         automated ? QStringLiteral("Watch factory IP %1 until detect or Advance").arg(s.identity.factoryIp)
                                   : QStringLiteral("Wait for ") + s.identity.factoryIp +
                                         (s.identity.factoryMac ? QStringLiteral(" / ") + *s.identity.factoryMac
                                                                : QStringLiteral(" (unique MAC)")));
        if (s.identity.keepsFactoryMac)
            plan << PlannedAction{phase, EndpointModelExt::dropdownLabel(model), QStringLiteral("setMac"),
                                  QStringLiteral("Record factory MAC (no rewrite)"), ApiReadiness::availableInApp,
                                  QStringLiteral("Design: read-only for KV-627/628")};
        else
            plan << endpoint(model, QStringLiteral("setMac"), phase, QStringLiteral("Assign unique MAC from pool"));
        plan << endpoint(model, QStringLiteral("setStaticIp"), phase, QStringLiteral("Assign static IP ") + s.plannedIp);
        if (s.multicastSlot)
            plan << endpoint(model, QStringLiteral("setMulticastGroup"), phase,
                             QStringLiteral("Set multicast ") +
                                 (m_job.routingMode == RoutingMode::switchBasedRouting &&
                                          m_job.endpointProductLine == EndpointProductLine::kv681
                                      ? QStringLiteral("channel 1 for all IP681 units (VLAN routing)")
                                      : QStringLiteral("encoder channel %1").arg(*s.multicastSlot)));
        plan << endpoint(model, QStringLiteral("reboot"), phase, QStringLiteral("Reboot endpoint to apply network settings"));
        if (automated && m_job.endpointProductLine == EndpointProductLine::kv681) {
            if (s.role == DeviceRole::encoder && vlanRouting && s.finalVlan != 1) {
                plan << _switch(QStringLiteral("Create VLAN %1 if missing").arg(s.finalVlan), QStringLiteral("ensureVlan"), phase);
                plan << _switch(QStringLiteral("Move encoder port %1 to VLAN %2 (encoder %3)")
                                    .arg(s.port)
                                    .arg(s.finalVlan)
                                    .arg(s.encoderIndex.value_or(0)),
                                QStringLiteral("setPortVlan"), phase);
            } else if (s.role == DeviceRole::decoder) {
                plan << _switch(QStringLiteral("Leave port %1 on VLAN 001").arg(s.port), QStringLiteral("setPortVlan"), phase);
            }
        }
        if (automated)
            plan << _switch(QStringLiteral("Watch factory IP until detect or Advance, then re-isolate port %1 (debug VLAN %2)")
                                .arg(s.port)
                                .arg(planner::debugVlanOf(s.port)),
                            QStringLiteral("disablePort"), phase);
    }

    if (automated) {
        if (!isolation.isEmpty())
            plan << _switch(QStringLiteral("Re-enable ports %1 in one command").arg(listPorts(isolation)),
                            QStringLiteral("enablePorts"), QStringLiteral("Post-run"));
    } else {
        plan << _installer(QStringLiteral("Reconnect all endpoint cables per the port plan"),
                           QStringLiteral("manualReconnect"), QStringLiteral("After run"));
    }

    if (automated && vlanRouting)
        for (const PortProvisionStep &s : steps) {
            if (s.role != DeviceRole::encoder)
                continue;
            plan << _switch(QStringLiteral("Temporarily move encoder port %1 to VLAN 001").arg(s.port),
                            QStringLiteral("setPortVlan"), QStringLiteral("Verify"));
            plan << endpoint(m_job.endpointModelFor(DeviceRole::encoder), QStringLiteral("verify"), QStringLiteral("Verify"),
                             QStringLiteral("Confirm IP/MAC/multicast for port %1").arg(s.port));
            plan << _switch(QStringLiteral("Restore encoder port %1 to assigned VLAN").arg(s.port),
                            QStringLiteral("setPortVlan"), QStringLiteral("Verify"));
        }
    for (const PortProvisionStep &s : steps)
        if (s.role == DeviceRole::decoder)
            plan << endpoint(m_job.endpointModelFor(DeviceRole::decoder), QStringLiteral("verify"), QStringLiteral("Verify"),
                             QStringLiteral("Confirm decoder on port %1 (stays on VLAN 001)").arg(s.port));

    if (automated)
        plan << _switch(QStringLiteral("Write running config to boot (user confirmed)"), QStringLiteral("saveToBoot"),
                        QStringLiteral("Commit"));
    return plan;
}

} // namespace kelzo::provisioning
