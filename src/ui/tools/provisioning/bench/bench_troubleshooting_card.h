#pragma once

// What to do about the latest bench failure: an expandable "Troubleshooting"
// section, open at first, headed by the failure's class, with its recovery
// bullets.
#include "core/tools/provisioning/provision_job.h"
#include "ui/tools/provisioning/av_wizard_expandable_section.h"

#include <optional>

namespace kelzo::provisioning {

class BenchTroubleshootingCard : public AvWizardExpandableSection
{
    Q_OBJECT
public:
    BenchTroubleshootingCard(const ProvisionJob &job, const std::optional<QString> &errorText, QWidget *parent = nullptr);

    QStringList bullets() const { return m_bullets; }

private:
    QStringList m_bullets;
};

} // namespace kelzo::provisioning
