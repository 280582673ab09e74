#include "ui/tools/provisioning/device_pipeline_summary.h"

#include "core/tools/provisioning/provisioning_rules.h"
#include "core/tools/provisioning/wizard/av_bulk_provision_wizard.h"
#include "core/tools/provisioning/wizard/run_step_controller.h"

namespace kelzo::provisioning {

namespace {

QString activeWorkLabel(const AvBulkProvisionWizard &c, const QList<DeviceJourneyView> &journeys, bool sequence)
{
    QList<const DeviceJourneyView *> working;
    for (const DeviceJourneyView &j : journeys)
        if (j.stage == DeviceJourneyStage::provisioning)
            working << &j;
    if (sequence) {
        if (working.size() == 1)
            return working.first()->roleTitle(true) + QStringLiteral(" active");
        if (working.size() >= 2)
            return QStringLiteral("%1 units active").arg(working.size());
        return QString();
    }
    std::optional<int> port = c.run().activePort();
    if (!port && !working.isEmpty())
        port = working.first()->port;
    if (port && (c.isRunning() || !working.isEmpty()))
        return QStringLiteral("Port %1 active").arg(*port);
    return QString();
}

} // namespace

bool DevicePipelineSummary::usesSequenceNumbering(const AvBulkProvisionWizard &controller)
{
    const ProvisionJob &job = controller.job();
    return PortIsolation::usesAdHocManualProvisioning(job.portIsolationMode, job.usePortPlanTemplate);
}

QString DevicePipelineSummary::pipelineSummaryFor(AvBulkProvisionWizard &controller)
{
    const bool sequence = usesSequenceNumbering(controller);
    const QList<DeviceJourneyView> journeys = controller.deviceJourneys();
    const QMap<DeviceJourneyStage, int> counts = controller.journeyStageCounts();
    if (journeys.isEmpty())
        return sequence ? QStringLiteral("No units yet") : QStringLiteral("No ports assigned");
    QStringList parts;
    if (const QString active = activeWorkLabel(controller, journeys, sequence); !active.isEmpty())
        parts << active;
    const std::pair<DeviceJourneyStage, const char *> listed[] = {
        {DeviceJourneyStage::verified, " verified"},
        {DeviceJourneyStage::provisioned, " provisioned"},
        {DeviceJourneyStage::failed, " failed"},
    };
    for (const auto &[stage, word] : listed)
        if (const int n = counts.value(stage); n > 0)
            parts << QString::number(n) + QLatin1String(word);
    if (parts.isEmpty()) {
        // Journeys exist here, so they are the total.
        const int total = int(journeys.size());
        parts << QString::number(total) + (!sequence ? QStringLiteral(" planned")
                                           : total == 1 ? QStringLiteral(" device")
                                                        : QStringLiteral(" devices"));
    }
    return parts.join(QStringLiteral(" · "));
}

} // namespace kelzo::provisioning
