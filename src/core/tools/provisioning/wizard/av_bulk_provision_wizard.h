#pragma once

// The bulk-provisioning wizard as its screens see it: the job, the step it is
// at and the order of the steps, resume, the run guard, the notices of the
// last save, and the step controllers. Every change ends in changed(). The
// wizard controller implements it; a screen that needs one step only takes
// that step's controller instead.
#include "core/tools/provisioning/provision_job.h"
#include "core/tools/provisioning/wizard/device_journey_view.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace kelzo::provisioning {

class AvBulkProvisionController;
struct AvBulkProvisionServices;
class BenchStepController;
class CommitStepController;
class Ip694BenchStepController;
class IsolationStepController;
class ReviewStepController;
class RunStepController;
class SetupStepController;
class SweepStepController;

class AvBulkProvisionWizard : public QObject
{
    Q_OBJECT
public:
    static constexpr int kStepCount = 6;

    // The wizard controller over those services.
    static std::unique_ptr<AvBulkProvisionWizard> make(AvBulkProvisionServices services);
    ~AvBulkProvisionWizard() override;

    // --- state ---
    virtual const ProvisionJob &job() const = 0;
    virtual int step() const = 0;
    virtual bool isRunning() const = 0;
    virtual bool abortRequested() const = 0;
    virtual bool isDisposed() const = 0;
    virtual bool isInitialized() const = 0;
    virtual bool resumePending() const = 0;
    // The last save of the job that failed, until a later one succeeds.
    virtual const std::optional<QString> &jobSaveError() const = 0;
    // Set, until a new job starts, once the secret store did not take the
    // switch password or kept one it should have dropped; the job itself was
    // saved. Says what still works.
    virtual const std::optional<QString> &switchPasswordNotice() const = 0;
    // Shown when the wizard opens after the working ports could not be
    // restored when it last closed: "Ports may still be isolated: …".
    virtual const std::optional<QString> &isolationRestoreNotice() const = 0;

    // The steps.
    SetupStepController &setup() { return *m_setup; }
    const SetupStepController &setup() const { return *m_setup; }
    CommitStepController &commit() { return *m_commit; }
    const CommitStepController &commit() const { return *m_commit; }
    Ip694BenchStepController &ip694Bench() { return *m_ip694Bench; }
    const Ip694BenchStepController &ip694Bench() const { return *m_ip694Bench; }
    IsolationStepController &isolation() { return *m_isolation; }
    const IsolationStepController &isolation() const { return *m_isolation; }
    ReviewStepController &review() { return *m_review; }
    const ReviewStepController &review() const { return *m_review; }
    BenchStepController &bench() { return *m_bench; }
    const BenchStepController &bench() const { return *m_bench; }
    RunStepController &run() { return *m_run; }
    const RunStepController &run() const { return *m_run; }
    SweepStepController &sweep() { return *m_sweep; }
    const SweepStepController &sweep() const { return *m_sweep; }

    virtual const QList<DeviceJourneyView> &deviceJourneys() = 0;
    virtual const QMap<DeviceJourneyStage, int> &journeyStageCounts() = 0;

    // --- life ---
    // Loads the saved job (else keeps a new one) and the scanner suggestions.
    virtual QCoro::Task<void> initialize() = 0;
    // Stops everything, restores the working ports the wizard isolated (in
    // the background) and silences the wizard. Saves nothing, unless the
    // restore fails: the job then keeps why, for the next opening.
    virtual void dispose() = 0;
    // The operator has seen the notice; the job forgets it at its next save.
    virtual void dismissIsolationRestoreNotice() = 0;

    // --- steps (the static ones are pure functions of the job) ---
    static bool isWizardStepIncluded(const ProvisionJob &job, int rawStep);
    static int includedWizardStepCount(const ProvisionJob &job);
    static int wizardDisplayIndex(const ProvisionJob &job, int rawStep);
    static int rawStepAtDisplayIndex(const ProvisionJob &job, int position);
    static int nextWizardStep(const ProvisionJob &job, int rawStep);
    static int previousWizardStep(const ProvisionJob &job, int rawStep);
    static bool isWizardLastStep(const ProvisionJob &job, int rawStep);
    static QString stepTitle(int rawStep);

    virtual bool validateStep(int rawStep) const = 0;
    // What the page says when validateStep(rawStep) fails.
    virtual QString validationHint(int rawStep) const = 0;
    // Setup with switch control refused for the switch address alone: none
    // given, or not a device address.
    virtual bool missesSwitchIp() const = 0;
    // Setup with switch control refused for want of a switch model.
    virtual bool missesSwitchModel() const = 0;
    virtual QStringList poolCapacityIssues() const = 0;
    virtual void goToStep(int rawStep) = 0;
    virtual QCoro::Task<void> prepareLeaveRunStep() = 0;

    virtual bool needsSwitchSetup() const = 0;
    virtual bool usesManualCabling() const = 0;
    virtual bool switchPortControlAvailable() const = 0;
    virtual bool canContinueFromCurrentStep() const = 0;
    virtual bool blocksWizardExit() const = 0;
    virtual bool isProvisionWriteInFlight() const = 0;
    virtual bool showPortReviewCard() const = 0;
    // Setup and plan edits are refused meanwhile.
    virtual bool isSetupLocked() const = 0;

    static bool isResumableJob(const ProvisionJob &job);
    static QString resumeSummary(const ProvisionJob &job);
    static int suggestedStepForJob(const ProvisionJob &job);
    virtual void confirmResume() = 0;
    virtual QCoro::Task<void> declineResumeAndStartNew() = 0;
    virtual QCoro::Task<void> startNewJob() = 0;

    // While bench or run work holds the registry.
    virtual bool isRegistryMutationBlocked() const = 0;

    // The whole controller behind the interface, for the tests that reach into it.
    virtual AvBulkProvisionController &controller() = 0;

Q_SIGNALS:
    void changed();

protected:
    explicit AvBulkProvisionWizard(QObject *parent = nullptr);

    // Made by the controller, children of the wizard.
    SetupStepController *m_setup = nullptr;
    CommitStepController *m_commit = nullptr;
    Ip694BenchStepController *m_ip694Bench = nullptr;
    IsolationStepController *m_isolation = nullptr;
    ReviewStepController *m_review = nullptr;
    BenchStepController *m_bench = nullptr;
    RunStepController *m_run = nullptr;
    SweepStepController *m_sweep = nullptr;
};

} // namespace kelzo::provisioning
