#include "ui/tools/provisioning/job_summary_strip.h"

#include "core/tools/provisioning/provision_job.h"
#include "core/tools/provisioning/provisioning_rules.h"
#include "ui/base/theme.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <algorithm>

namespace kelzo::provisioning {

namespace {

bool counted(const DeviceRegistryEntry &e, DeviceRole role)
{
    return e.role == role && (e.status == ProvisioningStatus::provisioned || e.status == ProvisioningStatus::verified);
}

} // namespace

JobSummaryStrip::JobSummaryStrip(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("jobSummaryStrip"));
    setCard(this);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 12, 6);
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("summaryText"));
    m_text->setWordWrap(true);
    setTextRole(m_text, TextRole::secondary);
    row->addWidget(m_text, 1);
}

void JobSummaryStrip::setJob(const ProvisionJob &job)
{
    m_full = text(job);
    m_text->setToolTip(m_full);
    fit();
}

void JobSummaryStrip::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    // Cut again for the width it has now.
    fit();
}

void JobSummaryStrip::fit()
{
    // At most two lines: what does not fit is cut with an ellipsis.
    const QFontMetrics fm(m_text->font());
    const int width = std::max(120, m_text->width());
    QString shown = m_full;
    if (fm.boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap, m_full).height() > 2 * fm.lineSpacing())
        shown = fm.elidedText(m_full, Qt::ElideRight, 2 * width - fm.averageCharWidth() * 4);
    if (m_text->text() != shown)
        m_text->setText(shown);
    m_text->setMaximumHeight(2 * fm.lineSpacing() + 2);
}

QString JobSummaryStrip::text(const ProvisionJob &job)
{
    QStringList parts;
    const QString ip = job.switchIp.trimmed();
    if (!ip.isEmpty())
        parts << ip;
    parts << job.switchLabel() << job.endpointFamilyLabel();
    int encoders = 0;
    int decoders = 0;
    if (PortIsolation::usesAdHocManualProvisioning(job.portIsolationMode, job.usePortPlanTemplate)) {
        for (const DeviceRegistryEntry &e : job.registry) {
            encoders += counted(e, DeviceRole::encoder) ? 1 : 0;
            decoders += counted(e, DeviceRole::decoder) ? 1 : 0;
        }
    } else {
        for (const PortPlanEntry &e : PortPlan::activePortPlanEntries(job.portPlan)) {
            encoders += e.role == PortPlanRole::encoder ? 1 : 0;
            decoders += e.role == PortPlanRole::decoder ? 1 : 0;
        }
    }
    parts << QStringLiteral("%1 enc \u00b7 %2 dec").arg(encoders).arg(decoders);
    parts << (job.dryRun ? QStringLiteral("Preview") : QStringLiteral("Live"));
    if (!job.fastMode)
        parts << QStringLiteral("Strict");
    return parts.join(QStringLiteral(" \u00b7 "));
}

} // namespace kelzo::provisioning
