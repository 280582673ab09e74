#pragma once

// What every step of the bulk-provisioning wizard shares: the wizard's job,
// whether the wizard has closed, and changed(), which a step emits whenever
// the wizard announces a change. A step is made and owned by the wizard.
#include "core/tools/provisioning/provision_job.h"

#include <QObject>

namespace kelzo::provisioning {

class AvBulkProvisionController;

class WizardStepController : public QObject
{
    Q_OBJECT
public:
    ~WizardStepController() override;

    const ProvisionJob &job() const;
    // The wizard has closed: the step starts nothing more and announces nothing.
    bool isDisposed() const;

Q_SIGNALS:
    void changed();

protected:
    // The wizard outlives the step.
    explicit WizardStepController(AvBulkProvisionController &wizard);

    // The wizard's job as it stands now: a new job replaces it.
    ProvisionJob &_job() const;

    AvBulkProvisionController &m_wizard;
};

} // namespace kelzo::provisioning
