#pragma once

// What a step of the bulk-provisioning wizard needs of the wizard that holds
// it: the job, its notification and saving, the run guard and the
// orchestrator, the facts about the job every step reads, and the other
// steps. The wizard controller implements it; a step's own test implements
// it over a small job.
#include "core/tools/provisioning/bench/bench_factory_prober.h"
#include "core/tools/provisioning/provision_job.h"
#include "core/tools/provisioning/verification_pass.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace kelzo::scanner {
class ScannerNotifyClock;
}

namespace kelzo::provisioning {

class BenchStepController;
class CommitStepController;
class Ip694BenchStepController;
class IsolationStepController;
class ProvisioningOrchestrator;
class ReviewStepController;
class RunStepController;
class SetupStepController;
class SweepStepController;
struct AvBulkProvisionServices;

class WizardStepHost
{
public:
    virtual ~WizardStepHost();

    // --- the job ---
    // The job as it stands now: a new job replaces it.
    virtual const std::shared_ptr<ProvisionJob> &jobHandle() const = 0;
    virtual const AvBulkProvisionServices &services() const = 0;
    virtual scanner::ScannerNotifyClock &clock() const = 0;

    // --- the wizard ---
    virtual int step() const = 0;
    virtual bool isDisposed() const = 0;
    virtual bool isInitialized() const = 0;
    virtual bool resumePending() const = 0;
    virtual bool isSetupLocked() const = 0;
    virtual bool usesManualCabling() const = 0;
    virtual bool switchPortControlAvailable() const = 0;
    virtual bool isProvisionWriteInFlight() const = 0;
    virtual bool isRegistryMutationBlocked() const = 0;

    // --- notification ---
    virtual void notifyNow() = 0;
    virtual void notifyThrottled() = 0;
    virtual void flushNotify() = 0;
    virtual bool inBatchEdit() const = 0;
    // Runs a job edit with notifications held back, touches the job, then notifies once.
    virtual void batchEdit(const std::function<void(ProvisionJob &)> &action) = 0;
    virtual void invalidateJourneyCache() = 0;

    // --- saving ---
    virtual QCoro::Task<void> saveJob() = 0;
    // A save that a later edit of the job makes moot.
    virtual QCoro::Task<void> persistJob() = 0;
    virtual void persistJobUnawaited() = 0;
    // Clears the saved job; a failure is kept for the screen.
    virtual QCoro::Task<void> clearSavedJob() = 0;
    // Saves queued before now no longer count.
    virtual void advancePersistEpoch() = 0;

    // --- the run guard and the orchestrator ---
    virtual bool isRunning() const = 0;
    virtual void setRunning(bool on) = 0;
    virtual bool abortRequested() const = 0;
    virtual void setAbortRequested(bool on) = 0;
    // The orchestrator of the run or verification in progress, if any.
    virtual std::shared_ptr<ProvisioningOrchestrator> runOrchestrator() const = 0;
    virtual std::shared_ptr<ProvisioningOrchestrator> createOrchestrator() = 0;
    // Without its own hold of the run guard when the caller holds it.
    virtual std::shared_ptr<ProvisioningOrchestrator> newOrchestrator(bool ownGuardHold) = 0;
    virtual OrchestratorListener orchestratorListener() = 0;

    // --- facts of the job ---
    virtual void discardDryRunProgress(ProvisionJob &job) = 0;
    virtual void syncRunProgressFromJob() = 0;
    virtual void sanitizeInterruptedRegistry() = 0;
    virtual void syncVerificationPassedFromRegistry() = 0;
    virtual QList<int> workingPorts() const = 0;
    virtual std::optional<DeviceRole> roleForPort(int port) const = 0;
    virtual int maxRegistryDeviceIndex() const = 0;
    virtual void recordFactorySightingsFromProbe(int port, const BenchFactoryProbe &probe, bool inferred,
                                                 std::optional<DeviceRole> role) = 0;
    // Probes the factory addresses every factoryPoll while `alive()` holds and
    // hands each probe that answered to `take`; a probe or a take that throws
    // is one pass that saw nothing.
    virtual QCoro::Task<void> pollFactoriesWhile(std::function<bool()> alive,
                                                 std::function<void(const BenchFactoryProbe &)> take) = 0;
    virtual QCoro::Task<void> pause(std::chrono::milliseconds delay) = 0;

    // --- the other steps ---
    virtual SetupStepController &setupStep() = 0;
    virtual CommitStepController &commitStep() = 0;
    virtual Ip694BenchStepController &ip694BenchStep() = 0;
    virtual IsolationStepController &isolationStep() = 0;
    virtual ReviewStepController &reviewStep() = 0;
    virtual BenchStepController &benchStep() = 0;
    virtual RunStepController &runStep() = 0;
    virtual SweepStepController &sweepStep() = 0;
};

} // namespace kelzo::provisioning
