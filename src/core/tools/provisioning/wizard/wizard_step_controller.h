#pragma once

// What every step of the bulk-provisioning wizard shares: the job of the
// host that holds it, whether the host has closed, and changed(), which the
// host emits on each step whenever it announces a change.
#include "core/tools/provisioning/provision_job.h"

#include <QObject>

namespace kelzo::provisioning {

class WizardStepHost;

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
    // The host outlives the step.
    WizardStepController(WizardStepHost &wizard, QObject *parent);

    // The host's job as it stands now: a new job replaces it.
    ProvisionJob &_job() const;

    WizardStepHost &m_wizard;
};

} // namespace kelzo::provisioning
