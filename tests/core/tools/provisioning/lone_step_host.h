/*
 * Hosts single wizard steps for tests around one shared job. A step getter builds its step on
 * first use through made(), and the step then calls back into the host, which answers from public
 * fields that the test sets or adds to counters that the test reads. Saves, factory probes and
 * orchestrators go through the fixture's services; orchestrators share the job object, while saves
 * get a copy. The notification routes end in announce(), which emits changed() on the steps made
 * so far. On destruction the host marks itself disposed, aborts the orchestrator it holds and
 * deletes the steps before its own members go.
 */
#pragma once

// One wizard step over a job and the wizard fixture's fakes, without the
// wizard controller: the host makes the step a test asks for, and another
// step only when the tested one reaches for it (madeSteps names them). It
// counts what the step asks of the wizard; the job rules the controller keeps
// (the verification flag, the run counters, the registry's sanitising) are
// only counted here, so a step's test sees the step's own work.
#include "wizard_test_access.h"

#include "core/tools/provisioning/provisioning_orchestrator.h"
#include "core/tools/provisioning/wizard/wizard_step_host.h"

#include <QCoro/QCoroTimer>
#include <QPointer>
#include <QTimer>

namespace kelzo::test {

// Six ports on a switch that isolates them, 5 and 6 the uplinks, so a run
// walks ports 1 to 4; an encoder planned on port 1 and a decoder on port 2.
inline provisioning::ProvisionJob loneStepJob(const QString &id)
{
    using namespace provisioning;
    ProvisionJob job = switchIsolatedJob(id, SwitchModel::kv735, 6, {5, 6}, QStringLiteral("10.0.0.9"));
    job.portPlan[0].role = PortPlanRole::encoder;
    job.portPlan[1].role = PortPlanRole::decoder;
    job.ipPools = IpPoolConfig::of({"10.8.0.10", "10.8.0.20", "10.8.1.10", "10.8.1.20"});
    return job;
}

class LoneStepHost : public QObject, public provisioning::WizardStepHost
{
public:
    // The job moves into a shared_ptr that jobHandle() and the orchestrators hand on, so an edit
    // through job() is seen by them too; a copy the test kept back would go stale.
    LoneStepHost(WizardFixture &fixture, provisioning::ProvisionJob job)
        : m_services(fixture.services()), m_job(std::make_shared<provisioning::ProvisionJob>(std::move(job)))
    {
    }
    // The steps are also QObject children of the host, but ~QObject would delete them only after
    // m_job and m_services are destroyed, so they are deleted here by hand, newest first. Deleting
    // a child takes it off its parent, so it is not deleted twice.
    ~LoneStepHost() override
    {
        // Set before anything is torn down, so a step that checks isDisposed() while the
        // orchestrator aborts, or while it is deleted itself, gets the right answer.
        disposed = true;
        if (m_orchestrator)
            m_orchestrator->abort();
        // The steps go while the host they use is whole.
        for (auto it = m_steps.crbegin(); it != m_steps.crend(); ++it)
            delete *it;
    }

    // What the host answers for the wizard.
    int wizardStep = 3;
    bool disposed = false;
    bool initialized = true;
    bool pendingResume = false;
    bool registryBlocked = false;
    // One flag answers isRunning(), isSetupLocked() and isProvisionWriteInFlight(), so a test
    // cannot set them apart.
    bool running = false;
    bool aborting = false;

    // What the step asked of it.
    int notifications = 0;
    int saves = 0;
    int unawaitedSaves = 0;
    int clears = 0;
    int epoch = 0;
    int orchestratorsMade = 0;
    int verificationSyncs = 0;
    int progressSyncs = 0;
    QStringList madeSteps;

    provisioning::ProvisionJob &job() { return *m_job; }

    const std::shared_ptr<provisioning::ProvisionJob> &jobHandle() const override { return m_job; }
    const provisioning::AvBulkProvisionServices &services() const override { return m_services; }
    scanner::ScannerNotifyClock &clock() const override { return *m_services.clock; }

    int step() const override { return wizardStep; }
    bool isDisposed() const override { return disposed; }
    bool isInitialized() const override { return initialized; }
    bool resumePending() const override { return pendingResume; }
    bool isSetupLocked() const override { return running; }
    bool usesManualCabling() const override
    {
        return m_job->portIsolationMode == provisioning::PortIsolationMode::manualPhysical;
    }
    bool switchPortControlAvailable() const override { return !usesManualCabling(); }
    bool isProvisionWriteInFlight() const override { return running; }
    bool isRegistryMutationBlocked() const override { return registryBlocked; }

    void notifyNow() override { announce(); }
    void notifyThrottled() override { announce(); }
    void flushNotify() override { announce(); }
    bool inBatchEdit() const override { return false; }
    // inBatchEdit() stays false while the action runs. The edit adds one touch() and one
    // notification of its own, however many fields the action changed.
    void batchEdit(const std::function<void(provisioning::ProvisionJob &)> &action) override
    {
        action(*m_job);
        m_job->touch();
        announce();
    }
    void invalidateJourneyCache() override {}

    QCoro::Task<void> saveJob() override
    {
        ++saves;
        // Saves a copy, so edits made while the save is pending do not change what is written. The
        // count above goes up when the save is asked for, not when it ends.
        co_await m_services.jobs.save(std::make_shared<const provisioning::ProvisionJob>(*m_job), {});
    }
    QCoro::Task<void> persistJob() override { return saveJob(); }
    // Counted only: nothing of a lone step's test outlives it.
    void persistJobUnawaited() override { ++unawaitedSaves; }
    QCoro::Task<void> clearSavedJob() override
    {
        ++clears;
        co_await m_services.jobs.clear();
    }
    void advancePersistEpoch() override { ++epoch; }

    bool isRunning() const override { return running; }
    void setRunning(bool on) override { running = on; }
    bool abortRequested() const override { return aborting; }
    void setAbortRequested(bool on) override { aborting = on; }
    std::shared_ptr<provisioning::ProvisioningOrchestrator> runOrchestrator() const override { return m_orchestrator; }
    std::shared_ptr<provisioning::ProvisioningOrchestrator> createOrchestrator() override
    {
        // The host keeps this one, so runOrchestrator() returns it and the destructor aborts it;
        // one from newOrchestrator() belongs to its caller.
        m_orchestrator = newOrchestrator(true);
        return m_orchestrator;
    }
    std::shared_ptr<provisioning::ProvisioningOrchestrator> newOrchestrator(bool ownGuardHold) override
    {
        ++orchestratorsMade;
        // Works on a copy, so dropping the guard for one orchestrator leaves the services and
        // later orchestrators as they were.
        provisioning::ProvisioningOrchestratorOptions options = m_services.orchestrator;
        if (!ownGuardHold)
            options.guard = nullptr;
        options.switchApis = m_services.switchApis;
        // Copied out and captured by value, so an orchestrator that outlives the host can still
        // save without reaching through a dead this.
        const auto save = m_services.jobs.save;
        options.persist = [save](std::shared_ptr<const provisioning::ProvisionJob> job) { return save(std::move(job), {}); };
        return std::make_shared<provisioning::ProvisioningOrchestrator>(m_job, std::move(options));
    }
    provisioning::OrchestratorListener orchestratorListener() override
    {
        return [](const provisioning::OrchestratorEvent &) {};
    }

    void discardDryRunProgress(provisioning::ProvisionJob &) override {}
    void syncRunProgressFromJob() override { ++progressSyncs; }
    void sanitizeInterruptedRegistry() override {}
    void syncVerificationPassedFromRegistry() override { ++verificationSyncs; }
    QList<int> workingPorts() const override
    {
        return provisioning::PortPlan::isolationPortsForJob(m_job->criticalPorts, m_job->portCount);
    }
    std::optional<provisioning::DeviceRole> roleForPort(int) const override { return std::nullopt; }
    int maxRegistryDeviceIndex() const override { return 0; }
    void recordFactorySightingsFromProbe(int, const provisioning::BenchFactoryProbe &, bool,
                                         std::optional<provisioning::DeviceRole>) override
    {
    }
    QCoro::Task<void> pollFactoriesWhile(std::function<bool()> alive,
                                         std::function<void(const provisioning::BenchFactoryProbe &)> take) override
    {
        // The host can be destroyed while the coroutine is suspended. self lives in the coroutine
        // frame and turns null then, and it is tested before alive() after each wait. alive() is
        // asked again after the probe so that a late answer is dropped instead of handed to
        // take().
        QPointer<LoneStepHost> self(this);
        while (self && alive()) {
            const provisioning::BenchFactoryProbe probe = co_await m_services.probeFactories(*m_job);
            if (!self || !alive())
                co_return;
            take(probe);
            co_await pause(m_services.timings.factoryPoll);
        }
    }
    QCoro::Task<void> pause(std::chrono::milliseconds delay) override
    {
        QTimer timer;
        timer.setSingleShot(true);
        // Started before the await: QCoro resumes at once on a timer that is not active, which
        // would make the pause empty.
        timer.start(delay);
        co_await timer;
    }

    provisioning::SetupStepController &setupStep() override { return made(m_setup, "setup"); }
    provisioning::CommitStepController &commitStep() override { return made(m_commit, "commit"); }
    provisioning::Ip694BenchStepController &ip694BenchStep() override { return made(m_ip694Bench, "ip694Bench"); }
    provisioning::IsolationStepController &isolationStep() override { return made(m_isolation, "isolation"); }
    provisioning::ReviewStepController &reviewStep() override { return made(m_review, "review"); }
    provisioning::BenchStepController &benchStep() override { return made(m_bench, "bench"); }
    provisioning::RunStepController &runStep() override { return made(m_run, "run"); }
    provisioning::SweepStepController &sweepStep() override { return made(m_sweep, "sweep"); }

private:
    template <typename Step>
    Step &made(Step *&slot, const char *name)
    {
        // slot refers to the member pointer, so the first call fills it and later calls return the
        // same step. m_steps keeps the order of creation, which the destructor walks backwards.
        if (!slot) {
            slot = new Step(*this, this);
            madeSteps << QString::fromLatin1(name);
            m_steps << slot;
        }
        return *slot;
    }
    void announce()
    {
        ++notifications;
        for (provisioning::WizardStepController *step : std::as_const(m_steps))
            Q_EMIT step->changed();
    }

    provisioning::AvBulkProvisionServices m_services;
    std::shared_ptr<provisioning::ProvisionJob> m_job;
    std::shared_ptr<provisioning::ProvisioningOrchestrator> m_orchestrator;
    QList<provisioning::WizardStepController *> m_steps;
    provisioning::SetupStepController *m_setup = nullptr;
    provisioning::CommitStepController *m_commit = nullptr;
    provisioning::Ip694BenchStepController *m_ip694Bench = nullptr;
    provisioning::IsolationStepController *m_isolation = nullptr;
    provisioning::ReviewStepController *m_review = nullptr;
    provisioning::BenchStepController *m_bench = nullptr;
    provisioning::RunStepController *m_run = nullptr;
    provisioning::SweepStepController *m_sweep = nullptr;
};

} // namespace kelzo::test
