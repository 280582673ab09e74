#pragma once

// The wizard's steps after the run: the verification pass, the registry
// edits between the steps, the save to the switch's boot configuration, the
// export to the device list and closing a verified job without a commit. It
// announces its changes with the wizard's changed().
#include "core/tools/provisioning/provision_job.h"
#include "core/tools/provisioning/wizard/wizard_step_controller.h"
#include "core/tools/provisioning/provision_job_device_list_exporter.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <optional>

namespace kelzo::provisioning {


class CommitStepController : public WizardStepController
{
    Q_OBJECT
public:
    // The host outlives the step.
    explicit CommitStepController(WizardStepHost &wizard, QObject *parent = nullptr);
    ~CommitStepController() override;


    QCoro::Task<void> runVerification();
    // While bench or run work holds the registry.
    bool isRegistryMutationBlocked() const;
    QCoro::Task<void> retryFailedEntry(QString id);
    QCoro::Task<void> removeRegistryEntry(QString id);
    QCoro::Task<void> removeAllFailedRegistryEntries();
    QCoro::Task<bool> saveToBoot(bool defer = false);
    // Why the last save to boot was refused or failed; none after one that succeeded.
    const std::optional<QString> &saveToBootMessage() const { return m_saveToBootMessage; }
    QCoro::Task<ProvisionDeviceListImportResult> addToDeviceList(QString tag);
    bool canExportToDeviceList() const;
    bool exportsIp681MatrixToDeviceList() const;
    QString suggestedDeviceListTag() const;
    QCoro::Task<void> finishVerifiedJobWithoutCommit();

private:
    void _afterRegistryRemoval();

    std::optional<QString> m_saveToBootMessage;
};

} // namespace kelzo::provisioning
