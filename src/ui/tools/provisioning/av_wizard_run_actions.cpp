#include "ui/tools/provisioning/av_wizard_run_actions.h"

#include "core/tools/provisioning/wizard/av_bulk_provision_controller.h"

namespace kelzo::provisioning {

namespace {

QCoro::Task<void> nothing()
{
    co_return;
}

} // namespace

AvWizardRunActions AvWizardRunActions::over(AvBulkProvisionController &controller)
{
    AvWizardRunActions a;
    a.abortProvisioningAndWait = [&controller]() -> QCoro::Task<void> {
        controller.stopBenchAuto();
        controller.cancelPoolSubnetSweep();
        co_return;
    };
    a.preparePreviewAdvanceTowardVerify = nothing;
    a.shouldConfirmProvisionResults = [] { return false; };
    a.provisionResultsSummary = [] { return QString(); };
    a.acknowledgeProvisionResults = nothing;
    a.finishVerifiedJobWithoutCommit = nothing;
    a.usesBenchSubnet = [] { return false; };
    a.usesIp694MacBench = [] { return false; };
    a.ip694ManualChannelQueueLength = [] { return 0; };
    return a;
}

} // namespace kelzo::provisioning
