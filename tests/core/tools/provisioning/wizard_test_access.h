#pragma once

// A wizard controller over one test instance: the real job registry and
// settings store, a switch, units and a subnet sweep in memory, factory
// addresses the test fills, a notification clock the test moves; and the
// bench and sweep state that only the bench and sweep operations set.
#include "core/common/signal_latch.h"
#include "core/data/device_data.h"
#include "core/tools/provisioning/job_registry.h"
#include "core/tools/provisioning/provisioning_run_guard.h"
#include "core/tools/provisioning/wizard/av_bulk_provision_controller.h"
#include "core/tools/provisioning/wizard/bench_step_controller.h"
#include "core/tools/provisioning/wizard/commit_step_controller.h"
#include "core/tools/provisioning/wizard/ip694_bench_step_controller.h"
#include "core/tools/provisioning/wizard/isolation_step_controller.h"
#include "core/tools/provisioning/wizard/review_step_controller.h"
#include "core/tools/provisioning/wizard/run_step_controller.h"
#include "core/tools/provisioning/wizard/setup_step_controller.h"
#include "core/tools/provisioning/wizard/sweep_step_controller.h"
#include "peers/provisioning/memory_pool_sweep.h"
#include "peers/provisioning/recording_endpoints.h"
#include "peers/provisioning/recording_switch_api.h"
#include "support/manual_notify_clock.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QCoro/QCoroSignal>
#include <QTest>
#include <memory>
#include <optional>
#include <utility>

namespace kelzo::provisioning {

class AvBulkProvisionControllerTestAccess
{
public:
    static ProvisionJob &job(AvBulkProvisionController &c) { return *c.m_job; }
    // The flag alone, for screen tests that only show what a run locks; the
    // controller's own tests hold a real run (HeldRun).
    static void setRunning(AvBulkProvisionController &c, bool on) { c.m_isRunning = on; }
    static void setBenchAutoActive(AvBulkProvisionController &c, bool on) { c.m_bench->m_benchAutoActive = on; }
    static void setBenchPhase(AvBulkProvisionController &c, BenchAutoPhase phase) { c.m_bench->m_benchAutoPhase = phase; }
    static void setBenchBusy(AvBulkProvisionController &c, DeviceRole role) { c.m_bench->m_benchBusyRoles.insert(role); }
    static void setSweepRunning(AvBulkProvisionController &c, bool on) { c.m_sweep->m_running = on; }
    static void notifyThrottled(AvBulkProvisionController &c) { c.notifyThrottled(); }
    static int benchLoopsRunning(const AvBulkProvisionController &c) { return c.m_bench->m_benchLoopsRunning; }
    static int benchDeviceNumberReserved(const AvBulkProvisionController &c) { return c.m_bench->m_benchDeviceIndexSeq; }
    static void batchEdit(AvBulkProvisionController &c, const std::function<void(ProvisionJob &)> &action)
    {
        c.batchEdit(action);
    }
    static QCoro::Task<void> persistJob(AvBulkProvisionController &c) { return c.persistJob(); }
    // As the run's isolation batch leaves the switch: every working port disabled.
    static void isolateWorkingPorts(AvBulkProvisionController &c)
    {
        c.m_isolation->_ensureIsolationSession();
        c.m_isolation->syncIsolationStatusAfterOrchestratorBatch(true);
    }
};

} // namespace kelzo::provisioning

namespace kelzo::test {

// The factory addresses as the poll loops read them: a unit answers with its
// settings at an address while the test has put one there.
struct FactoryBench {
    std::optional<provisioning::BenchFactorySettings> encoder;
    std::optional<provisioning::BenchFactorySettings> decoder;
    int probes = 0;
    // Answers of the reachability probe at an assigned address.
    QStringList live;

    std::function<QCoro::Task<provisioning::BenchFactoryProbe>(provisioning::ProvisionJob)> prober()
    {
        return [this](provisioning::ProvisionJob job) { return probe(std::move(job)); };
    }
    static QCoro::Task<bool> nothingAnswers(QString) { co_return false; }
    QCoro::Task<bool> isLive(QString ip) { co_return live.contains(ip); }
    QCoro::Task<provisioning::BenchFactoryProbe> probe(provisioning::ProvisionJob job)
    {
        ++probes;
        provisioning::BenchFactoryProbe p;
        p.encoderIp = job.factoryIpFor(provisioning::DeviceRole::encoder);
        p.decoderIp = job.factoryIpFor(provisioning::DeviceRole::decoder);
        p.encoderReachable = encoder.has_value();
        p.decoderReachable = decoder.has_value();
        p.encoderSettings = encoder;
        p.decoderSettings = decoder;
        co_return p;
    }
};

// A line of the job's log ends so (each line carries its time in front).
inline bool jobLogged(const provisioning::ProvisionJob &job, const QString &text)
{
    return std::any_of(job.logLines.cbegin(), job.logLines.cend(),
                       [&text](const QString &line) { return line.endsWith(text); });
}

inline provisioning::DeviceRegistryEntry registryEntry(int port, provisioning::DeviceRole role,
                                                       provisioning::ProvisioningStatus status,
                                                       std::optional<QString> assignedIp = std::nullopt)
{
    provisioning::DeviceRegistryEntry e;
    e.id = QStringLiteral("e%1").arg(port);
    e.port = port;
    e.role = role;
    e.status = status;
    e.assignedIp = std::move(assignedIp);
    return e;
}

using JobSave = std::function<QCoro::Task<void>(std::shared_ptr<const provisioning::ProvisionJob>, std::function<bool()>)>;

// Holds every save of the job until released; a run waits in its first one.
struct SaveHold {
    bool on = false;
    std::shared_ptr<SignalLatch> latch = std::make_shared<SignalLatch>();

    void release()
    {
        on = false;
        std::exchange(latch, std::make_shared<SignalLatch>())->release();
    }
    static QCoro::Task<void> save(JobSave base, std::shared_ptr<SaveHold> hold,
                                  std::shared_ptr<const provisioning::ProvisionJob> job, std::function<bool()> stillCurrent)
    {
        if (hold->on) {
            const std::shared_ptr<SignalLatch> latch = hold->latch;
            co_await qCoro(latch.get(), &SignalLatch::released);
        }
        co_await base(std::move(job), std::move(stillCurrent));
    }
};

// A live kv687 job on a switch that isolates its ports, every port planned as skip.
inline provisioning::ProvisionJob switchIsolatedJob(const QString &id, provisioning::SwitchModel model, int portCount,
                                                    QList<int> criticalPorts, const QString &switchIp)
{
    using namespace provisioning;
    ProvisionJob job(id, model, EndpointProductLine::kv687);
    job.portIsolationMode = PortIsolationMode::switchAutomated;
    job.usePortPlanTemplate = true;
    job.switchIp = switchIp;
    job.portCount = portCount;
    job.criticalPorts = std::move(criticalPorts);
    job.portPlan = PortPlan::defaultPortPlan(portCount);
    job.dryRun = false;
    return job;
}

class WizardFixture
{
public:
    WizardFixture() : m_registry(settings(), m_sandbox.secrets())
    {
        waitTask(m_sandbox.context().devices().initDatabase());
    }

    AppData &settings() { return m_sandbox.context().settings(); }
    AppContext &context() { return m_sandbox.context(); }
    // The job registry's secret store; `unavailable` makes it refuse as a desktop without a secret service does.
    MemorySecretStore &secrets() { return m_sandbox.secrets(); }
    provisioning::JobRegistry &registry() { return m_registry; }
    RecordingSwitch &switchFake() { return m_switch; }
    RecordingEndpoints &units() { return m_units; }
    SaveHold &saveHold() { return *m_saveHold; }
    FactoryBench &bench() { return m_bench; }
    ManualNotifyClock &clock() { return *m_clock; }
    MemoryPoolSweep::Bench &poolSweeps() { return *m_poolSweeps; }

    provisioning::AvBulkProvisionServices services()
    {
        provisioning::AvBulkProvisionServices s;
        s.jobs = provisioning::AvBulkProvisionJobStore::over(m_registry);
        const JobSave base = s.jobs.save;
        const std::shared_ptr<SaveHold> hold = m_saveHold;
        s.jobs.save = [base, hold](std::shared_ptr<const provisioning::ProvisionJob> job, std::function<bool()> stillCurrent) {
            return SaveHold::save(base, hold, std::move(job), std::move(stillCurrent));
        };
        s.settings = &settings();
        s.switchApis = m_switch.factory();
        s.clock = m_clock;
        s.orchestrator.endpoints = m_units.factory();
        s.orchestrator.settleDelay = std::chrono::milliseconds(0);
        s.orchestrator.guard = &m_guard;
        s.orchestrator.addressProbe = [](QString ip) { return FactoryBench::nothingAnswers(std::move(ip)); };
        s.probeFactories = m_bench.prober();
        FactoryBench *bench = &m_bench;
        s.isAssignedLive = [bench](provisioning::ProvisionJob, QString ip) { return bench->isLive(std::move(ip)); };
        s.makePoolSweep = MemoryPoolSweep::factory(m_poolSweeps);
        s.timings.factoryPoll = std::chrono::milliseconds(10);
        s.timings.isolationSettle = std::chrono::milliseconds(0);
        s.timings.abortWaitStep = std::chrono::milliseconds(5);
        return s;
    }
    std::unique_ptr<provisioning::AvBulkProvisionController> make(
        std::optional<provisioning::AvBulkProvisionServices> with = std::nullopt)
    {
        return std::make_unique<provisioning::AvBulkProvisionController>(with ? std::move(*with) : services());
    }
    // Made and initialised.
    std::unique_ptr<provisioning::AvBulkProvisionController> ready()
    {
        auto controller = make();
        waitTask(controller->initialize());
        return controller;
    }

private:
    Sandbox m_sandbox;
    provisioning::JobRegistry m_registry;
    RecordingSwitch m_switch;
    RecordingEndpoints m_units;
    FactoryBench m_bench;
    std::shared_ptr<SaveHold> m_saveHold = std::make_shared<SaveHold>();
    provisioning::ProvisioningRunGuard m_guard;
    std::shared_ptr<ManualNotifyClock> m_clock = std::make_shared<ManualNotifyClock>();
    std::shared_ptr<MemoryPoolSweep::Bench> m_poolSweeps = std::make_shared<MemoryPoolSweep::Bench>();
};

// A run in progress between its gates: it waits in its first save of the
// job until it is finished, which aborts it and lets it end.
class HeldRun
{
public:
    HeldRun(WizardFixture &fixture, provisioning::AvBulkProvisionController &controller)
        : m_fixture(fixture), m_controller(controller)
    {
        m_fixture.saveHold().on = true;
        m_task.emplace(m_controller.run().startProvisioning());
    }
    ~HeldRun() { finish(); }
    HeldRun(const HeldRun &) = delete;
    HeldRun &operator=(const HeldRun &) = delete;

    void finish()
    {
        if (!m_task)
            return;
        waitTask(m_controller.run().abortProvisioning());
        m_fixture.saveHold().release();
        provisioning::AvBulkProvisionController *c = &m_controller;
        if (!QTest::qWaitFor([c] { return !c->isRunning(); }, kPeerWait_ms))
            qWarning("the held run did not end");
        try {
            waitTask(std::move(*m_task));
        } catch (const std::exception &) {
            // How the aborted run ended is not what the holder tests.
        }
        m_task.reset();
    }

private:
    WizardFixture &m_fixture;
    provisioning::AvBulkProvisionController &m_controller;
    std::optional<QCoro::Task<void>> m_task;
};

} // namespace kelzo::test
