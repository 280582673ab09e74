#include "ui/tools/provisioning/manual_isolation_mode_hint.h"

#include "core/tools/provisioning/provision_job.h"
#include "core/tools/provisioning/provisioning_rules.h"
#include "ui/base/theme.h"

namespace kelzo::provisioning {

ManualIsolationModeHint::ManualIsolationModeHint(QWidget *parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("isolationModeHint"));
    setWordWrap(true);
    setTextRole(this, TextRole::muted);
}

void ManualIsolationModeHint::setJob(const ProvisionJob &job)
{
    setText(PortIsolation::modeDescription(job.portIsolationMode, job.endpointProductLine, job.usePortPlanTemplate));
}

} // namespace kelzo::provisioning
