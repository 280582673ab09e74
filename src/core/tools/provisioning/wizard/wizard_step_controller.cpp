/*
 * Each accessor asks the host again on every call and keeps no copy, so a step held across a
 * change of job reads the new one, never the job it was created with.
 */
#include "core/tools/provisioning/wizard/wizard_step_controller.h"

#include "core/tools/provisioning/wizard/wizard_step_host.h"

namespace kelzo::provisioning {

WizardStepController::WizardStepController(WizardStepHost &wizard, QObject *parent) : QObject(parent), m_wizard(wizard)
{
}

WizardStepController::~WizardStepController() = default;

const ProvisionJob &WizardStepController::job() const
{
    return *m_wizard.jobHandle();
}

bool WizardStepController::isDisposed() const
{
    return m_wizard.isDisposed();
}

ProvisionJob &WizardStepController::_job() const
{
    return *m_wizard.jobHandle();
}

WizardStepHost::~WizardStepHost() = default;

} // namespace kelzo::provisioning
