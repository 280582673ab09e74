#include "core/tools/provisioning/wizard/wizard_step_controller.h"

#include "core/tools/provisioning/wizard/av_bulk_provision_controller.h"

namespace kelzo::provisioning {

WizardStepController::WizardStepController(AvBulkProvisionController &wizard) : QObject(&wizard), m_wizard(wizard)
{
    connect(&wizard, &AvBulkProvisionController::changed, this, &WizardStepController::changed);
}

WizardStepController::~WizardStepController() = default;

const ProvisionJob &WizardStepController::job() const
{
    return m_wizard.job();
}

bool WizardStepController::isDisposed() const
{
    return m_wizard.isDisposed();
}

ProvisionJob &WizardStepController::_job() const
{
    return *m_wizard.m_job;
}

} // namespace kelzo::provisioning
