#include "ui/tools/provisioning/av_wizard_run_actions.h"

#include "core/tools/provisioning/wizard/av_bulk_provision_controller.h"

namespace kelzo::provisioning {

AvWizardRunActions AvWizardRunActions::over(AvBulkProvisionController &controller)
{
    AvWizardRunActions a;
    a.abortProvisioningAndWait = [&controller] { return controller.abortProvisioningAndWait(); };
    a.preparePreviewAdvanceTowardVerify = [&controller] { return controller.preparePreviewAdvanceTowardVerify(); };
    a.shouldConfirmProvisionResults = [&controller] { return controller.shouldConfirmProvisionResults(); };
    a.provisionResultsSummary = [&controller] { return controller.provisionResultsSummary(); };
    a.acknowledgeProvisionResults = [&controller] { return controller.acknowledgeProvisionResults(); };
    a.finishVerifiedJobWithoutCommit = [&controller] { return controller.finishVerifiedJobWithoutCommit(); };
    // The bench lanes and the IP694 channel queue come with the bench automation.
    a.usesBenchSubnet = [] { return false; };
    a.usesIp694MacBench = [] { return false; };
    a.ip694ManualChannelQueueLength = [] { return 0; };
    return a;
}

} // namespace kelzo::provisioning
