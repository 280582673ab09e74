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

RunPtr makeRun(const StatePtr &st, OrchestratorListener onEvent, ProvisioningRunGates gates)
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
QCoro::Task<> abortRun(RunPtr run, QString cause)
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

void updateRegistryEntry(Run &run, const QString &id, const DeviceRegistryEntry &entry, bool allowInsert)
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

} // namespace kelzo::provisioning::orchestration
