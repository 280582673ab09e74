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

namespace kelzo::provisioning::orchestration {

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

} // namespace kelzo::provisioning::orchestration
