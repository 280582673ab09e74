#pragma once

// What the wizard page asks of a run beyond the controller's steps: stopping
// work and waiting for it, releasing a preview's gates, the confirmation of
// the results and finishing without a commit, and which bench the job uses.
// over() gives what the controller offers today; the rest answers "nothing
// to do" until the run screens hand in their own.
#include "core/tools/provisioning/provisioning_models.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>

namespace kelzo::provisioning {

class AvBulkProvisionWizard;

struct AvWizardRunActions {
    std::function<QCoro::Task<void>()> abortProvisioningAndWait;
    std::function<QCoro::Task<void>()> preparePreviewAdvanceTowardVerify;
    std::function<bool()> shouldConfirmProvisionResults;
    std::function<QString()> provisionResultsSummary;
    std::function<QCoro::Task<void>()> acknowledgeProvisionResults;
    std::function<QCoro::Task<void>()> finishVerifiedJobWithoutCommit;
    // The ad-hoc pair bench or the IP694 channel bench: "Bench subnet" instead of "Subnet sweep".
    std::function<bool()> usesBenchSubnet;
    std::function<bool()> usesIp694MacBench;
    std::function<int()> ip694ManualChannelQueueLength;
    std::function<void(QWidget *context)> showIp694QueueChannelDialog;
    // One unit of an ad-hoc job; a failed run's error reaches the caller.
    std::function<QCoro::Task<void>(DeviceRole)> provisionAdHocDevice;
    // Asked when the Run step has first been drawn.
    std::function<void()> maybeAutoStartPoolSubnetSweep;

    // The controller must outlive every function.
    static AvWizardRunActions over(AvBulkProvisionWizard &controller);
};

} // namespace kelzo::provisioning
