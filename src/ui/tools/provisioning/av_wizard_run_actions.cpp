/*
 * Binds the page's run actions to the wizard's step controllers. Each function holds only a
 * reference to the wizard and fetches its step controller when called, so answers reflect the
 * state at that moment and building the struct starts no work.
 */
#include "ui/tools/provisioning/av_wizard_run_actions.h"

#include "core/tools/provisioning/wizard/av_bulk_provision_wizard.h"
#include "core/tools/provisioning/wizard/run_step_controller.h"
#include "core/tools/provisioning/wizard/bench_step_controller.h"
#include "core/tools/provisioning/wizard/ip694_bench_step_controller.h"
#include "core/tools/provisioning/wizard/commit_step_controller.h"
#include "core/tools/provisioning/wizard/sweep_step_controller.h"
#include "ui/tools/provisioning/bench/ip694_queue_channel_dialog.h"
#include "ui/widgets/detach_shown.h"

namespace kelzo::provisioning {

AvWizardRunActions AvWizardRunActions::over(AvBulkProvisionWizard &controller)
{
    // Every member is filled below. A member added to the struct needs a line here too, because
    // calling an empty std::function throws std::bad_function_call.
    AvWizardRunActions a;
    a.abortProvisioningAndWait = [&controller] { return controller.run().abortProvisioningAndWait(); };
    a.preparePreviewAdvanceTowardVerify = [&controller] { return controller.run().preparePreviewAdvanceTowardVerify(); };
    a.shouldConfirmProvisionResults = [&controller] { return controller.run().shouldConfirmProvisionResults(); };
    a.provisionResultsSummary = [&controller] { return controller.run().provisionResultsSummary(); };
    a.acknowledgeProvisionResults = [&controller] { return controller.run().acknowledgeProvisionResults(); };
    a.finishVerifiedJobWithoutCommit = [&controller] { return controller.commit().finishVerifiedJobWithoutCommit(); };
    a.usesBenchSubnet = [&controller] { return controller.bench().usesBenchAuto(); };
    a.provisionAdHocDevice = [&controller](DeviceRole role) { return controller.bench().provisionAdHocDevice(role); };
    a.maybeAutoStartPoolSubnetSweep = [&controller] { controller.sweep().maybeAutoStartPoolSubnetSweep(); };
    a.usesIp694MacBench = [&controller] { return controller.bench().usesIp694MacBench(); };
    a.ip694ManualChannelQueueLength = [&controller] { return controller.ip694Bench().ip694ManualChannelQueueLength(); };
    a.showIp694QueueChannelDialog = [&controller](QWidget *context) {
        // The qualifier is needed: inside this struct the bare name finds the std::function member
        // instead of the free function. The member returns nothing, so the dialog's result goes to
        // detachShown rather than to the caller.
        detachShown(context, provisioning::showIp694QueueChannelDialog(context, controller.ip694Bench()), QStringLiteral("Queueing a channel id"));
    };
    return a;
}

} // namespace kelzo::provisioning
