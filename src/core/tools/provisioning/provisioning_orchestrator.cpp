/*
 * Drives one provisioning job through its stages: the port walk, single bench devices, the
 * verification pass and the save to boot. Each stage is a free coroutine that shares the job,
 * options and abort flag through the state pointer, builds a run object for events and the switch
 * session, and takes the guard's hold before live work. A passed verification sets the flag that
 * the save to boot requires. The class at the end only forwards its calls to these coroutines, and
 * defaults() wires in the application's services.
 */
#include "core/tools/provisioning/provisioning_orchestrator.h"
#include "core/tools/provisioning/provisioning_orchestration.h"

#include "core/common/error_text.h"
#include "core/services/service_provider.h"
#include "core/devices/ip694/discovery_bind_preference.h"
#include "core/devices/ip694/ip694_allocate.h"
#include "core/devices/ip694/ip694_udp_client.h"
#include "core/devices/kv627/provisioning/ip681_telnet_pacer.h"
#include "core/tools/provisioning/api_capabilities.h"
#include "core/tools/provisioning/dry_run_planner.h"
#include "core/tools/provisioning/job_registry.h"
#include "core/tools/provisioning/port_provision_script.h"
#include "core/tools/provisioning/provisioning_rules.h"
#include "core/tools/provisioning/provisioning_run_guard.h"
#include "core/tools/provisioning/switch/switch_unreachable_exception.h"
#include "platform/kelzo_exception.h"
#include "platform/platform_services.h"
#include "platform/services.h"

#include <QCoro/QCoroTimer>
#include <QDateTime>
#include <QElapsedTimer>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <exception>

namespace kelzo::provisioning {

namespace orchestration {

// A dry run touches no equipment, so it gets an empty hold and can go on beside a live run.
// Otherwise acquire() throws when the guard is busy.
ProvisioningRunGuard::Hold holdFor(const StatePtr &st)
{
    if (st->job->dryRun || !st->options.guard)
        return nullptr;
    return st->options.guard->acquire();
}

QCoro::Task<> runProvisioning(StatePtr st, OrchestratorListener onEvent, ProvisioningRunGates gates)
{
    // Checked before the hold is taken, so a job that cannot run never occupies the guard.
    checkRunnable(*st->job);
    const ProvisioningRunGuard::Hold hold = holdFor(st);
    // Clears a request left from an earlier run. It comes after the hold: a live call refused by
    // the guard must not wipe the abort meant for the run in progress.
    st->abort = false;
    RunPtr run = makeRun(st, std::move(onEvent), std::move(gates));
    // C++ does not allow co_await inside a catch handler, so the error is parked here and the
    // awaited cleanup runs after the block.
    std::exception_ptr failure;
    try {
        co_await walkPorts(run);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    co_await abortRun(run, errorText(failure));
    std::rethrow_exception(failure);
}

QCoro::Task<> runAdHoc(StatePtr st, DeviceRole role, OrchestratorListener onEvent, std::optional<EndpointDetection> preDetected,
                       int deviceIndex, bool skipManualConnect,
                       std::function<QCoro::Task<>(PortProvisionStep, int, int)> waitForManualConnect)
{
    const ProvisioningRunGuard::Hold hold = holdFor(st);
    ProvisionJob &job = *st->job;
    ProvisioningRunGates gates;
    gates.waitForManualConnect = std::move(waitForManualConnect);
    RunPtr run = makeRun(st, std::move(onEvent), std::move(gates));
    std::optional<int> encoderIndex;
    // The next encoder number after those in the job: with 4 encoder entries this unit gets 5.
    // Decoders carry no encoder index.
    if (role == DeviceRole::encoder)
        encoderIndex = PortProvisionScript::encoderEntryCount(job) + 1;
    const PortProvisionStep step = PortProvisionScript(job).buildAdHocStep(deviceIndex, encoderIndex, role);
    StepArgs args;
    // Index and total are the same number, since a single device has no port list to count
    // against.
    args.index = deviceIndex;
    args.total = deviceIndex;
    args.adHoc = true;
    // A unit that was detected beforehand is already connected, so the operator is not asked to
    // connect it.
    args.skipManualConnect = skipManualConnect || preDetected.has_value();
    args.preDetected = preDetected;
    co_await provisionOneStep(run, step, args);
    co_await run->session.disconnect();
    co_await persist(run);
}

QCoro::Task<> runVerification(StatePtr st, OrchestratorListener onEvent)
{
    const ProvisioningRunGuard::Hold hold = holdFor(st);
    RunPtr run = makeRun(st, std::move(onEvent));
    ProvisionJob &job = *st->job;
    run->setPhase(JobPhase::verifying);
    run->log(QStringLiteral("Starting verification pass…"));
    VerificationPass pass(st->job, st->options.switchApis, st->options.endpoints);
    // The abort check holds the state weakly, so the callback does not keep it alive. A state that
    // is gone counts as aborted.
    const std::weak_ptr<ProvisioningOrchestrator::State> weak = st;
    const std::function<bool()> isAborted = [weak] {
        const auto state = weak.lock();
        return !state || state->abort;
    };
    const OrchestratorListener listener = run->onEvent;
    std::exception_ptr failure;
    bool passed = false;
    try {
        passed = co_await pass.run(listener, isAborted);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // Cleared before the cleanup, so a result from an earlier pass cannot let saveToBoot
        // through after this failure.
        job.verificationPassed = false;
        co_await abortRun(run, errorText(failure));
        std::rethrow_exception(failure);
    }
    // An abort outranks the result: even if the pass returned true, the job is left unverified.
    if (st->abort) {
        job.verificationPassed = false;
        run->setPhase(JobPhase::aborted);
        run->signal<OrchestratorAborted>();
    } else {
        job.verificationPassed = passed;
        // A pass that found problems stays at aborted. A passed job with manual cabling has
        // nothing to save on a switch and is complete at once; a passed automated job becomes
        // ready and waits for saveToBoot.
        JobPhase next = JobPhase::aborted;
        if (passed && !run->automated()) {
            next = JobPhase::complete;
            run->log(job.dryRun ? QStringLiteral("Preview job complete (manual cabling — no switch save).")
                                : QStringLiteral("Job complete (manual cabling — no switch save)."));
        } else if (passed) {
            next = JobPhase::ready;
        }
        run->setPhase(next);
    }
    co_await persist(run);
}

// Refusals log their reason and return false before the hold is taken; a busy guard or a switch
// error throws instead.
QCoro::Task<bool> saveToBoot(StatePtr st, OrchestratorListener onEvent)
{
    RunPtr run = makeRun(st, std::move(onEvent));
    ProvisionJob &job = *st->job;
    if (!job.verificationPassed) {
        run->log(QStringLiteral("Save blocked: verification not passed."));
        co_return false;
    }
    // Handled before the switch model is looked at, so a preview without a model can still finish.
    if (job.dryRun) {
        run->log(QStringLiteral("Dry run: simulated save-to-boot."));
        job.savedToBoot = true;
        run->setPhase(JobPhase::complete);
        co_await persist(run);
        co_return true;
    }
    // Must precede the capability check, which dereferences the optional model.
    if (!job.switchModel) {
        run->log(QStringLiteral("Save blocked: no switch model configured."));
        co_return false;
    }
    if (SwitchApiCapabilities::readiness(*job.switchModel, QStringLiteral("saveToBoot")) != ApiReadiness::availableInApp) {
        run->log(QStringLiteral("Save blocked: %1 cannot save its configuration to boot from the app.").arg(job.switchLabel()));
        co_return false;
    }
    const ProvisioningRunGuard::Hold hold = holdFor(st);
    std::exception_ptr failure;
    try {
        SwitchApi *api = co_await run->session.connect();
        co_await api->saveToBoot();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // A KelzoException from closing the session is dropped here, so that the caller receives
        // the error that stopped the save.
        try {
            co_await run->session.disconnect();
        } catch (const KelzoException &) {
        }
        std::rethrow_exception(failure);
    }
    // Reached only once the switch call has succeeded. The job is persisted before the session is
    // closed, so an error while disconnecting cannot lose the record of the save.
    job.savedToBoot = true;
    job.phase = JobPhase::complete;
    run->log(QStringLiteral("Switch configuration saved to boot."));
    run->announce(JobPhase::complete);
    co_await persist(run);
    co_await run->session.disconnect();
    co_return true;
}

} // namespace orchestration

// The callbacks keep references and raw pointers to the registry, the settings and the network
// service, so these must outlive any orchestrator that uses the options.
ProvisioningOrchestratorOptions ProvisioningOrchestratorOptions::defaults(ServiceProvider &provider, JobRegistry &registry)
{
    ProvisioningOrchestratorOptions o;
    o.switchApis = SwitchSession::defaultFactory(provider.http());
    EndpointProvisionerServices services;
    services.network = provider.platform().get<NetworkInfo>();
    // The factory lambda copies the services but shares this one pacer, so all provisioners it
    // makes are paced together.
    services.telnetPacer = std::make_shared<kv627::Ip681TelnetPacer>();
    o.endpoints = [services](EndpointModel model, DeviceRole role) {
        return AvEndpointProvisioner::forModel(model, role, services);
    };
    o.persist = [&registry](std::shared_ptr<const ProvisionJob> job) { return registry.saveJob(std::move(job)); };
    o.guard = &ProvisioningRunGuard::of(provider.platform());
    AppData *settings = &provider.settings();
    const NetworkInfo *network = services.network;
    o.ip694Client = [settings, network]() { return ip694::DiscoveryBindPreference(*settings, network).createIp694Client(); };
    return o;
}

// The state is held by shared pointer because running tasks keep their own copy of it.
ProvisioningOrchestrator::ProvisioningOrchestrator(std::shared_ptr<ProvisionJob> job, ProvisioningOrchestratorOptions options)
    : m_state(std::make_shared<State>())
{
    m_state->job = std::move(job);
    m_state->options = std::move(options);
}

// Only raises the flag; nothing is cancelled here, and an operation stops when it next checks.
void ProvisioningOrchestrator::abort()
{
    m_state->abort = true;
}

bool ProvisioningOrchestrator::abortRequested() const
{
    return m_state->abort;
}

// Not a coroutine itself: it hands over a copy of the state pointer, so the task does not depend
// on this object staying alive.
QCoro::Task<> ProvisioningOrchestrator::runProvisioning(OrchestratorListener onEvent, ProvisioningRunGates gates)
{
    return orchestration::runProvisioning(m_state, std::move(onEvent), std::move(gates));
}

QCoro::Task<> ProvisioningOrchestrator::provisionAdHocDevice(DeviceRole role, OrchestratorListener onEvent,
                                                             std::optional<EndpointDetection> preDetected, int deviceIndex,
                                                             bool skipManualConnect,
                                                             std::function<QCoro::Task<>(PortProvisionStep, int, int)> waitForManualConnect)
{
    return orchestration::runAdHoc(m_state, role, std::move(onEvent), std::move(preDetected), deviceIndex,
                                   skipManualConnect, std::move(waitForManualConnect));
}

QCoro::Task<> ProvisioningOrchestrator::runVerification(OrchestratorListener onEvent)
{
    return orchestration::runVerification(m_state, std::move(onEvent));
}

QCoro::Task<bool> ProvisioningOrchestrator::saveToBoot(OrchestratorListener onEvent)
{
    return orchestration::saveToBoot(m_state, std::move(onEvent));
}

} // namespace kelzo::provisioning
