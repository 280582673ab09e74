#include "core/tools/provisioning/provisioning_orchestrator.h"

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

struct ProvisioningOrchestrator::State
{
    std::shared_ptr<ProvisionJob> job;
    ProvisioningOrchestratorOptions options;
    bool abort = false;
};

namespace orchestration {

using StatePtr = std::shared_ptr<ProvisioningOrchestrator::State>;

enum class PortStepNav { next, previous };

// One run, save or verification: the listener, the gates and the switch.
struct Run
{
    StatePtr st;
    OrchestratorListener onEvent;
    ProvisioningRunGates gates;
    SwitchSession session;
    SwitchApi *api = nullptr;

    ProvisionJob &job() const { return *st->job; }
    bool aborted() const { return st->abort; }
    bool automated() const { return job().portIsolationMode == PortIsolationMode::switchAutomated; }
    void report(const OrchestratorEvent &event) const
    {
        if (onEvent)
            onEvent(event);
    }
    void log(const QString &message) const
    {
        job().appendLog(message);
        report(OrchestratorLogEvent{message});
    }
    void setPhase(JobPhase phase) const
    {
        job().phase = phase;
        announce(phase);
    }
    // Events are made here, in plain functions, never as temporaries inside
    // a coroutine's body: the compiler of this platform may destroy those twice.
    template <typename E>
    void signal() const
    {
        report(E{});
    }
    void announce(JobPhase phase) const { report(OrchestratorPhaseChanged{phase}); }
    void portChanged(int port, std::optional<DeviceRole> role) const { report(OrchestratorPortChanged{port, role}); }
    void registryUpdated(const DeviceRegistryEntry &entry) const { report(OrchestratorRegistryUpdated{entry}); }
    void switchLost(const QString &message) const { report(OrchestratorSwitchLost{message}); }
    void awaitingFactoryDetect(const PortProvisionStep &step, int index, int total, const QString &expected) const
    {
        report(OrchestratorAwaitingFactoryDetect{step.port, step.role, index, total, expected,
                                                 job().factoryIpFor(DeviceRole::encoder),
                                                 job().factoryIpFor(DeviceRole::decoder)});
    }
    void awaitingPortContinue(const PortProvisionStep &step, int index, int total, bool succeeded,
                              const DeviceRegistryEntry &entry) const
    {
        report(OrchestratorAwaitingPortContinue{step.port, step.role, index, total, succeeded, entry.assignedIp});
    }
};
using RunPtr = std::shared_ptr<Run>;

RunPtr makeRun(const StatePtr &st, OrchestratorListener onEvent, ProvisioningRunGates gates = {})
{
    return std::shared_ptr<Run>(new Run{st, std::move(onEvent), std::move(gates), SwitchSession(*st->job, st->options.switchApis)});
}

QCoro::Task<> persist(RunPtr run)
{
    if (!run->st->options.persist)
        co_return;
    auto copy = std::make_shared<const ProvisionJob>(run->job());
    co_await run->st->options.persist(std::move(copy));
}

QCoro::Task<> pause(std::chrono::milliseconds delay)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(delay);
    co_await timer;
}

QCoro::Task<> switchSettle(RunPtr run, QString message)
{
    run->log(message);
    co_await pause(run->st->options.settleDelay);
}

QCoro::Task<SwitchApi *> connectIfNeeded(RunPtr run)
{
    if (!run->api)
        run->api = co_await run->session.connect();
    co_return run->api;
}

QList<int> isolationPorts(const ProvisionJob &job)
{
    return PortPlan::isolationPortsForJob(job.criticalPorts, job.portCount);
}

QCoro::Task<> isolateNonCriticalPorts(RunPtr run, SwitchApi *api)
{
    const QList<int> ports = isolationPorts(run->job());
    if (ports.isEmpty())
        co_return;
    run->log(QStringLiteral("Isolating ports %1 (batch disablePorts)…").arg(DryRunPlanner::listPorts(ports)));
    co_await api->disablePorts(ports);
    for (int port : std::as_const(run->job().criticalPorts))
        run->log(QStringLiteral("Port %1 is uplink — left enabled on VLAN 001").arg(port));
}

QCoro::Task<> reEnableWorkingPorts(RunPtr run, SwitchApi *api)
{
    const QList<int> ports = isolationPorts(run->job());
    if (ports.isEmpty())
        co_return;
    run->log(QStringLiteral("Re-enabling ports %1 (batch enablePorts)…").arg(DryRunPlanner::listPorts(ports)));
    co_await api->enablePorts(ports);
}

QCoro::Task<> reIsolatePort(RunPtr run, int port)
{
    QString problem;
    try {
        co_await run->api->setPortEnabled(port, false);
    } catch (const KelzoException &e) {
        problem = e.message();
    }
    if (!problem.isEmpty()) {
        run->log(QStringLiteral("Could not re-isolate port %1: %2").arg(port).arg(problem));
        run->signal<OrchestratorErrorEvent>();
        co_return;
    }
    co_await switchSettle(run, QStringLiteral("Port %1 re-isolated — settling before next…").arg(port));
}

// Re-enables the working ports of a live switch-automated job, leaves the
// job aborted and saved. `cause` says why when an error ended the run.
QCoro::Task<> abortRun(RunPtr run, QString cause = QString())
{
    run->log(cause.isEmpty() ? QStringLiteral("Abort requested.") : QStringLiteral("Run stopped: ") + cause);
    if (!run->job().dryRun && run->automated() && run->job().switchModel) {
        QString problem;
        try {
            SwitchApi *api = co_await connectIfNeeded(run);
            co_await reEnableWorkingPorts(run, api);
        } catch (const KelzoException &e) {
            problem = e.message();
        }
        try {
            co_await run->session.disconnect();
        } catch (const KelzoException &) {
        }
        if (!problem.isEmpty()) {
            run->log(QStringLiteral("Could not re-enable ports after abort: ") + problem);
            run->signal<OrchestratorErrorEvent>();
        }
    }
    run->setPhase(JobPhase::aborted);
    run->signal<OrchestratorAborted>();
    QString saveProblem;
    try {
        co_await persist(run);
    } catch (const KelzoException &e) {
        saveProblem = e.message();
    }
    if (!saveProblem.isEmpty() && !cause.isEmpty())
        run->log(QStringLiteral("Could not save the job: ") + saveProblem);
    else if (!saveProblem.isEmpty())
        throw KelzoException(saveProblem);
}

void updateRegistryEntry(Run &run, const QString &id, const DeviceRegistryEntry &entry, bool allowInsert = false)
{
    QList<DeviceRegistryEntry> &registry = run.job().registry;
    bool replaced = false;
    for (DeviceRegistryEntry &e : registry)
        if (e.id == id) {
            e = entry;
            replaced = true;
            break;
        }
    if (!replaced && allowInsert)
        registry.append(entry);
    run.registryUpdated(entry);
}

void removePortEntries(ProvisionJob &job, int port)
{
    job.registry.removeIf([port](const DeviceRegistryEntry &e) { return e.port == port; });
}

QCoro::Task<> recordSkippedPort(RunPtr run, const PortProvisionStep &step)
{
    ProvisionJob &job = run->job();
    DeviceRegistryEntry e;
    e.id = QStringLiteral("%1_%2_skipped_%3").arg(step.port).arg(enumName(step.role)).arg(QDateTime::currentMSecsSinceEpoch());
    e.endpointModel = job.endpointModelFor(step.role);
    e.role = step.role;
    e.port = step.port;
    e.defaultMac = step.identity.factoryMac;
    e.defaultIp = step.identity.factoryIp;
    e.encoderIndex = step.encoderIndex;
    e.status = ProvisioningStatus::skipped;
    e.lastError = QStringLiteral("Skipped (Advance)");
    e.updatedAt = QDateTime::currentDateTime();
    removePortEntries(job, step.port);
    job.registry.append(e);
    PortOutcome outcome;
    outcome.plannedRole = step.role;
    outcome.clearAssigned = true;
    outcome.clearFactory = true;
    job.recordPortLedgerOutcome(step.port, PortLedgerStatus::skipped, outcome);
    run->registryUpdated(e);
    run->log(QStringLiteral("Port %1 skipped (Next)").arg(step.port));
    co_await persist(run);
}

QString lanApplyLogLine(const ProvisionJob &job, const QString &detected, const QString &address, const QString &mac)
{
    switch (job.endpointProductLine) {
    case EndpointProductLine::kv763tr:
        return QStringLiteral("LAN apply: zuZe allocate %1 @ %2 → %3 (mcast 230.0.0.15:13003)").arg(mac, detected, address);
    case EndpointProductLine::kv681: {
        const QString gateway = address.section(u'.', 0, 2) + QStringLiteral(".1");
        return QStringLiteral("LAN apply: telnet %1:9999 set_static_ip %2 netmask 255.255.255.0 gateway %3")
            .arg(detected, address, gateway);
    }
    default:
        break;
    }
    return QStringLiteral("LAN apply: POST http://%1/tgi/lanset.tgi IP=%2 MK=255.255.255.0 MA=%3").arg(detected, address, mac);
}

QCoro::Task<std::optional<QString>> nextIp694ChannelId(RunPtr run)
{
    ProvisionJob &job = run->job();
    QSet<QString> used;
    for (const DeviceRegistryEntry &e : std::as_const(job.registry))
        if (e.status != ProvisioningStatus::failed && e.assignedMac && !e.assignedMac->isEmpty())
            used.insert(ip694::Ip694Allocate::normalizeChannelId(*e.assignedMac));
    if (!run->st->options.ip694Client)
        throw KelzoException(QStringLiteral("No IP694 client configured"));
    const ip694::Ip694UdpClient client = co_await run->st->options.ip694Client();
    const QList<ip694::Ip694ScanCandidate> found = co_await client.scan(std::chrono::seconds(3));
    const auto candidate = ip694::Ip694Allocate::nextUnusedDecoderCandidate(found, used);
    if (!candidate) {
        run->log(found.isEmpty() ? QStringLiteral("IP694 scan found no units — detect will need expectedMac or a single peer")
                                 : QStringLiteral("IP694 scan: all discovered channels already in registry"));
        co_return std::nullopt;
    }
    const QString id = ip694::Ip694Allocate::normalizeChannelId(candidate->channelId);
    run->log(QStringLiteral("IP694 next channel %1 (%2 scanned, %3 already used)").arg(id).arg(found.size()).arg(used.size()));
    co_return id;
}

QCoro::Task<> waitIp694Assigned(RunPtr run, QString address)
{
    run->log(QStringLiteral("Waiting for %1 to answer ping…").arg(address));
    const ip694::Ip694UdpClient client = co_await run->st->options.ip694Client();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < run->st->options.ip694AssignWait.count()) {
        if (run->aborted())
            throw KelzoException(QStringLiteral("Abort while waiting for ") + address);
        const bool reachable = co_await client.pingReachable(address, std::chrono::seconds(2));
        if (reachable) {
            run->log(QStringLiteral("Assigned IP %1 reachable").arg(address));
            co_return;
        }
        co_await pause(run->st->options.ip694PingInterval);
    }
    run->log(QStringLiteral("Assigned IP %1 not reachable yet — continuing; confirm/verify will recheck").arg(address));
}

QString simulatedMac(const ProvisionJob &job, const PortProvisionStep &step, const IpPoolAllocator &allocator)
{
    if (!step.identity.keepsFactoryMac)
        return allocator.nextMac(step.port, step.role);
    const QString hex = QStringLiteral("%1").arg(step.port, 2, 16, QLatin1Char('0'));
    if (job.endpointProductLine == EndpointProductLine::kv763tr)
        return QStringLiteral("2e-a4-7b-01-d5-") + hex + QStringLiteral("-00-00");
    return QStringLiteral("aa:bb:cc:dd:") + hex + QStringLiteral(":ee");
}

EndpointDetectionTarget targetOf(const PortProvisionStep &step, const std::optional<QString> &channel)
{
    return EndpointDetectionTarget{step.role, step.identity.factoryIp, channel};
}

EndpointDetection defaultsDetection(const PortProvisionStep &step, const IpPoolAllocator &allocator)
{
    return EndpointDetection{step.identity.factoryIp, allocator.nextMac(step.port, step.role), step.role};
}

// The unit's part of a port step, inside its error guard: address, MAC,
// channel, restart and the port's VLAN. Fills `entry` as far as it gets.
QCoro::Task<> applyUnit(RunPtr run, PortProvisionStep step, std::optional<EndpointDetection> detection,
                        IpPoolAllocator allocator, bool adHoc, std::shared_ptr<DeviceRegistryEntry> entry)
{
    ProvisionJob &job = run->job();
    const int p = step.port;
    const DeviceRole r = step.role;
    const PortLedgerEntry *ledger = job.ledgerEntry(p);
    QString address = ledger ? ledger->assignedIp.value_or(QString()).trimmed() : QString();
    if (address.isEmpty())
        address = step.plannedIp;
    if (address.isEmpty())
        address = allocator.nextIp(r);
    QString mac;
    if (job.dryRun) {
        mac = detection && !detection->mac.isEmpty() ? detection->mac : simulatedMac(job, step, allocator);
        run->log(QStringLiteral("Simulate: detect %1 → assign %2 / %3").arg(step.identity.factoryIp, address, mac));
    } else {
        const QString claimed = co_await allocator.claimNextAvailableIp(r, p, address);
        if (claimed != address) {
            run->log(QStringLiteral("Assignee %1 in use or reserved — using %2 instead").arg(address, claimed));
            address = claimed;
        }
        std::unique_ptr<AvEndpointProvisioner> unit = run->st->options.endpoints(job.endpointModelFor(r), r);
        if (detection) {
            unit->adoptDetected(*detection);
        } else {
            std::optional<QString> channel;
            if (job.endpointProductLine == EndpointProductLine::kv763tr)
                channel = co_await nextIp694ChannelId(run);
            const EndpointDetectionTarget target = targetOf(step, channel);
            detection = co_await unit->detect(target);
            if (!detection) {
                if (job.endpointProductLine != EndpointProductLine::kv687)
                    throw KelzoException(QStringLiteral("Device not detected"));
                run->log(QStringLiteral("Detect GET failed at %1 — proceeding with defaults (POST will confirm).")
                             .arg(step.identity.factoryIp));
                detection = defaultsDetection(step, allocator);
                unit->adoptDetected(*detection);
            }
        }
        if (step.identity.keepsFactoryMac) {
            mac = detection->mac;
        } else {
            mac = allocator.nextMac(p, r);
            co_await unit->setMac(mac);
        }
        run->log(lanApplyLogLine(job, detection->ip, address, mac));
        co_await unit->setStaticIp(address, !job.fastMode);
        if (step.multicastSlot) {
            co_await unit->setMulticastGroup(*step.multicastSlot);
            entry->multicastGroup = step.multicastSlot;
        }
        co_await unit->reboot();
        if (job.endpointProductLine == EndpointProductLine::kv763tr)
            co_await waitIp694Assigned(run, address);
    }
    if (step.needsSwitchVlanMove(job) && !job.dryRun) {
        SwitchApi *api = co_await connectIfNeeded(run);
        co_await api->ensureVlan(step.finalVlan);
        co_await api->setPortVlan(p, step.finalVlan);
    }
    DeviceRegistryEntry::Changes c;
    c.assignedIp = address;
    c.assignedMac = mac;
    c.vlanAfter = step.finalVlan;
    c.multicastGroup = step.multicastSlot;
    c.status = ProvisioningStatus::provisioned;
    c.updatedAt = QDateTime::currentDateTime();
    *entry = entry->copyWith(c);
    updateRegistryEntry(*run, entry->id, *entry);
    if (!adHoc) {
        PortOutcome outcome;
        outcome.plannedRole = r;
        outcome.assignedIp = address;
        outcome.assignedMac = mac;
        outcome.vlanAfter = step.finalVlan;
        job.recordPortLedgerOutcome(p, PortLedgerStatus::provisioned, outcome);
    }
    if (Ip681Routing::usesSwitchVlanRouting(job.endpointProductLine, job.routingMode))
        run->log(QStringLiteral("Provisioned → %1 (VLAN %2)").arg(address).arg(step.finalVlan));
    else
        run->log(QStringLiteral("Provisioned → %1 / %2").arg(address, mac));
    if (!job.dryRun && !job.fastMode && run->automated() && !address.isEmpty()) {
        run->log(QStringLiteral("Strict: checking %1 before re-isolate…").arg(address));
        co_await pause(run->st->options.settleDelay);
    }
}

struct StepArgs
{
    int index = 1;
    int total = 1;
    bool adHoc = false;
    bool skipManualConnect = false;
    std::optional<EndpointDetection> preDetected;
};

QCoro::Task<PortStepNav> provisionOneStep(RunPtr run, PortProvisionStep step, StepArgs args)
{
    ProvisionJob &job = run->job();
    IpPoolAllocator allocator(job, run->st->options.addressProbe);
    const int p = step.port;
    const int k = args.index;
    const int n = args.total;
    run->portChanged(p, step.roleToBeInferred ? std::nullopt : std::optional<DeviceRole>(step.role));
    if (run->aborted())
        co_return PortStepNav::next;
    const QString role = enumName(step.role);
    if (args.adHoc)
        run->log(QStringLiteral("Processing device %1 (%2)…").arg(k).arg(role));
    else if (step.roleToBeInferred)
        run->log(QStringLiteral("Processing port %1 (role TBD — infer at detect)…").arg(p));
    else
        run->log(QStringLiteral("Processing port %1 (%2)…").arg(p).arg(role));
    if (!EndpointProductLineExt::supportsProvisioning(job.endpointProductLine)) {
        run->log(QStringLiteral("Endpoint model not yet supported."));
        co_return PortStepNav::next;
    }

    std::optional<EndpointDetection> detection = args.preDetected;
    if (!run->automated()) {
        if (!args.skipManualConnect) {
            if (job.dryRun || !run->gates.waitForManualConnect) {
                run->log(args.adHoc ? QStringLiteral("Manual cabling: connect device %1 (%2)").arg(k).arg(role)
                                    : QStringLiteral("Manual cabling: connect only port %1 (%2)").arg(p).arg(role));
            } else {
                run->signal<OrchestratorAwaitingManualConnect>();
                co_await run->gates.waitForManualConnect(step, k, n);
            }
        }
    } else if (!args.adHoc) {
        if (job.dryRun) {
            run->log(QStringLiteral("Preview: port %1 open (simulated) — waiting for factory detect…").arg(p));
        } else {
            SwitchApi *api = co_await connectIfNeeded(run);
            co_await api->enablePort(p);
            co_await switchSettle(run, QStringLiteral("Port %1 enabled — settling before detect…").arg(p));
        }
        if (run->gates.waitForFactoryDetect) {
            const QString expected = step.roleToBeInferred ? QString() : step.identity.factoryIp;
            run->awaitingFactoryDetect(step, k, n, expected);
            const QString watching = step.roleToBeInferred
                                         ? QStringLiteral("atching either factory IP on port %1…").arg(p)
                                         : QStringLiteral("atching factory IPs on port %1 (expect %2)…").arg(p).arg(expected);
            run->log((job.dryRun ? QStringLiteral("Preview: w") : QStringLiteral("W")) + watching);
            const FactoryDetectGateResult answer = co_await run->gates.waitForFactoryDetect(step, k, n);
            if (run->aborted())
                co_return PortStepNav::next;
            if (std::holds_alternative<FactoryDetectGoPrevious>(answer)) {
                if (run->api)
                    co_await reIsolatePort(run, p);
                co_return PortStepNav::previous;
            }
            if (std::holds_alternative<FactoryDetectSkipped>(answer)) {
                const PortLedgerEntry *ledger = job.ledgerEntry(p);
                const QString assigned = ledger ? ledger->assignedIp.value_or(QString()).trimmed() : QString();
                const bool keep = ledger && !assigned.isEmpty() &&
                                  (ledger->status == PortLedgerStatus::provisioned || ledger->status == PortLedgerStatus::verified);
                if (keep)
                    run->log(QStringLiteral("Port %1 left as %2 (%3) — Next without re-apply")
                                 .arg(p)
                                 .arg(enumName(ledger->status), assigned));
                else
                    co_await recordSkippedPort(run, step);
                if (run->api)
                    co_await reIsolatePort(run, p);
                co_return PortStepNav::next;
            }
            detection = std::get<FactoryDetectHit>(answer).detection;
            if (step.roleToBeInferred || detection->role != step.role) {
                step = PortProvisionScript(job).resolveInferredRole(step, detection->role, allocator);
                run->portChanged(p, step.role);
                run->log(QStringLiteral("Inferred %1 on port %2 from factory detect").arg(enumName(step.role)).arg(p));
            }
        }
    }

    auto entry = std::make_shared<DeviceRegistryEntry>();
    entry->id = QStringLiteral("%1_%2_%3").arg(p).arg(enumName(step.role)).arg(QDateTime::currentMSecsSinceEpoch());
    entry->endpointModel = job.endpointModelFor(step.role);
    entry->role = step.role;
    entry->port = p;
    entry->defaultMac = step.identity.factoryMac;
    entry->defaultIp = step.identity.factoryIp;
    entry->encoderIndex = step.encoderIndex;
    entry->status = ProvisioningStatus::provisioning;
    entry->updatedAt = QDateTime::currentDateTime();
    if (!args.adHoc)
        removePortEntries(job, p);
    job.registry.append(*entry);
    run->registryUpdated(*entry);

    std::exception_ptr failure;
    try {
        co_await applyUnit(run, step, detection, allocator, args.adHoc, entry);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        const QString text = errorText(failure);
        DeviceRegistryEntry::Changes c;
        c.status = ProvisioningStatus::failed;
        c.lastError = text;
        c.updatedAt = QDateTime::currentDateTime();
        c.assignedIp = entry->assignedIp;
        c.assignedMac = entry->assignedMac;
        *entry = entry->copyWith(c);
        updateRegistryEntry(*run, entry->id, *entry, true);
        if (!args.adHoc) {
            PortOutcome outcome;
            outcome.plannedRole = step.role;
            job.recordPortLedgerOutcome(p, PortLedgerStatus::failed, outcome);
        }
        run->signal<OrchestratorErrorEvent>();
        run->log(QStringLiteral("Provisioning failed: ") + text);
    }

    const bool succeeded = entry->status == ProvisioningStatus::provisioned;
    const bool pauses = !args.adHoc && run->automated() && run->gates.waitForPortContinue && run->gates.shouldPauseAfterPort &&
                        run->gates.shouldPauseAfterPort();
    if (pauses) {
        run->awaitingPortContinue(step, k, n, succeeded, *entry);
        const PortContinueAction action = co_await run->gates.waitForPortContinue(step, k, n, succeeded);
        if (run->api)
            co_await reIsolatePort(run, p);
        if (run->aborted())
            co_return PortStepNav::next;
        co_await persist(run);
        co_return action == PortContinueAction::previous ? PortStepNav::previous : PortStepNav::next;
    }
    if (!job.dryRun && !args.adHoc && run->automated() && run->api)
        co_await reIsolatePort(run, p);
    co_await persist(run);
    co_return PortStepNav::next;
}

// Refusals that leave the equipment untouched.
void checkRunnable(const ProvisionJob &job)
{
    const bool automated = job.portIsolationMode == PortIsolationMode::switchAutomated;
    if (automated && !job.switchModel)
        throw KelzoException(QStringLiteral("No switch model configured"));
    if (job.dryRun || !automated)
        return;
    const SwitchModel model = *job.switchModel;
    if (!AvBulkProvisionFeatures::isSwitchPortControlReady(model))
        throw KelzoException(QStringLiteral("Switch model %1 cannot be driven by provisioning yet")
                                 .arg(SwitchModelExt::catalogName(model)));
    if (job.portCount < 1 || job.portCount > SwitchModelExt::fabricPortCount(model))
        throw KelzoException(
            QStringLiteral("Port count %1 does not fit %2").arg(job.portCount).arg(SwitchModelExt::catalogName(model)));
    for (int port : job.criticalPorts)
        if (port < 1 || port > job.portCount)
            throw KelzoException(QStringLiteral("Critical port %1 is outside ports 1–%2").arg(port).arg(job.portCount));
    for (const PortPlanEntry &e : PortPlan::runPortPlanEntries(job.criticalPorts, job.portPlan, true))
        if (e.port < 1 || e.port > job.portCount)
            throw KelzoException(QStringLiteral("Port %1 is outside ports 1–%2").arg(e.port).arg(job.portCount));
    if (const auto problem = job.ipPools.validate())
        throw KelzoException(*problem);
}

QCoro::Task<> walkPorts(RunPtr run)
{
    ProvisionJob &job = run->job();
    job.phase = JobPhase::running;
    job.verificationPassed = false;
    if (job.dryRun) {
        job.registry.clear();
        job.clearPortLedger();
    } else {
        job.registry.removeIf([&job](const DeviceRegistryEntry &e) { return !job.portLedgerDone(e.port); });
    }
    run->announce(JobPhase::running);
    co_await persist(run);

    const QList<PortProvisionStep> steps = PortProvisionScript(job).buildPortSteps();
    if (steps.isEmpty()) {
        run->log(QStringLiteral("No ports in plan — nothing to provision."));
        run->setPhase(JobPhase::complete);
        run->signal<OrchestratorCompleted>();
        co_return;
    }
    if (job.dryRun || !run->automated()) {
        job.plannedActions = DryRunPlanner(job).buildFullPlan();
        if (job.dryRun) {
            run->log(QStringLiteral("=== DRY RUN PREVIEW (%1 actions) ===").arg(job.plannedActions.size()));
            for (const PlannedAction &a : std::as_const(job.plannedActions))
                run->log(DryRunPlanner::toLogLine(a));
            run->log(QStringLiteral("=== END PREVIEW — simulating registry updates ==="));
        } else {
            run->log(QStringLiteral("Live provision (%1 planned steps, no switch port control).").arg(job.plannedActions.size()));
        }
    } else {
        QString lost;
        try {
            SwitchApi *api = co_await connectIfNeeded(run);
            co_await isolateNonCriticalPorts(run, api);
        } catch (const SwitchUnreachableException &e) {
            lost = e.message();
        }
        if (!lost.isEmpty()) {
            run->switchLost(lost);
            run->setPhase(JobPhase::aborted);
            co_await persist(run);
            co_return;
        }
    }

    const int total = int(steps.size());
    bool reopen = false;
    bool abortNoticed = false;
    for (int i = 0; i < total;) {
        if (run->aborted()) {
            abortNoticed = true;
            break;
        }
        const PortProvisionStep &step = steps[i];
        if (!reopen && !job.dryRun) {
            const PortLedgerEntry *ledger = job.ledgerEntry(step.port);
            if (ledger && PortLedgerEntry::isDone(ledger->status)) {
                const bool failedEntry = std::any_of(job.registry.cbegin(), job.registry.cend(), [&step](const DeviceRegistryEntry &e) {
                    return e.port == step.port && e.status == ProvisioningStatus::failed;
                });
                if (!failedEntry) {
                    run->log(QStringLiteral("Port %1 already %2 — skipping").arg(step.port).arg(enumName(ledger->status)));
                    ++i;
                    continue;
                }
                PortOutcome outcome;
                outcome.plannedRole = step.role;
                job.recordPortLedgerOutcome(step.port, PortLedgerStatus::failed, outcome);
            }
        }
        StepArgs args;
        args.index = i + 1;
        args.total = total;
        const PortStepNav nav = co_await provisionOneStep(run, step, args);
        if (run->aborted()) {
            abortNoticed = true;
            break;
        }
        if (nav == PortStepNav::previous) {
            if (i > 0) {
                run->log(QStringLiteral("Previous — reopening port %1…").arg(steps[i - 1].port));
                --i;
            }
            reopen = true;
        } else {
            ++i;
            reopen = false;
        }
    }
    if (abortNoticed) {
        co_await abortRun(run);
        co_return;
    }
    if (!job.dryRun) {
        if (run->automated()) {
            SwitchApi *api = co_await connectIfNeeded(run);
            co_await reEnableWorkingPorts(run, api);
        } else {
            run->log(QStringLiteral("Manual cabling: reconnect all endpoints per port plan."));
        }
        co_await run->session.disconnect();
    }
    run->setPhase(JobPhase::ready);
    run->signal<OrchestratorCompleted>();
    co_await persist(run);
}

ProvisioningRunGuard::Hold holdFor(const StatePtr &st)
{
    if (st->job->dryRun || !st->options.guard)
        return nullptr;
    return st->options.guard->acquire();
}

QCoro::Task<> runProvisioning(StatePtr st, OrchestratorListener onEvent, ProvisioningRunGates gates)
{
    checkRunnable(*st->job);
    const ProvisioningRunGuard::Hold hold = holdFor(st);
    st->abort = false;
    RunPtr run = makeRun(st, std::move(onEvent), std::move(gates));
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
    if (role == DeviceRole::encoder)
        encoderIndex = PortProvisionScript::encoderEntryCount(job) + 1;
    const PortProvisionStep step = PortProvisionScript(job).buildAdHocStep(deviceIndex, encoderIndex, role);
    StepArgs args;
    args.index = deviceIndex;
    args.total = deviceIndex;
    args.adHoc = true;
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
        job.verificationPassed = false;
        co_await abortRun(run, errorText(failure));
        std::rethrow_exception(failure);
    }
    if (st->abort) {
        job.verificationPassed = false;
        run->setPhase(JobPhase::aborted);
        run->signal<OrchestratorAborted>();
    } else {
        job.verificationPassed = passed;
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

QCoro::Task<bool> saveToBoot(StatePtr st, OrchestratorListener onEvent)
{
    RunPtr run = makeRun(st, std::move(onEvent));
    ProvisionJob &job = *st->job;
    if (!job.verificationPassed) {
        run->log(QStringLiteral("Save blocked: verification not passed."));
        co_return false;
    }
    if (job.dryRun) {
        run->log(QStringLiteral("Dry run: simulated save-to-boot."));
        job.savedToBoot = true;
        run->setPhase(JobPhase::complete);
        co_await persist(run);
        co_return true;
    }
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
        try {
            co_await run->session.disconnect();
        } catch (const KelzoException &) {
        }
        std::rethrow_exception(failure);
    }
    job.savedToBoot = true;
    job.phase = JobPhase::complete;
    run->log(QStringLiteral("Switch configuration saved to boot."));
    run->announce(JobPhase::complete);
    co_await persist(run);
    co_await run->session.disconnect();
    co_return true;
}

} // namespace orchestration

ProvisioningOrchestratorOptions ProvisioningOrchestratorOptions::defaults(ServiceProvider &provider, JobRegistry &registry)
{
    ProvisioningOrchestratorOptions o;
    o.switchApis = SwitchSession::defaultFactory(provider.http());
    EndpointProvisionerServices services;
    services.network = provider.platform().get<NetworkInfo>();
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

ProvisioningOrchestrator::ProvisioningOrchestrator(std::shared_ptr<ProvisionJob> job, ProvisioningOrchestratorOptions options)
    : m_state(std::make_shared<State>())
{
    m_state->job = std::move(job);
    m_state->options = std::move(options);
}

void ProvisioningOrchestrator::abort()
{
    m_state->abort = true;
}

bool ProvisioningOrchestrator::abortRequested() const
{
    return m_state->abort;
}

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
