#pragma once

// The whole state of one bulk-provisioning job: the switch and its login, the
// endpoint line, ports and isolation, pools and run options, and what runs
// have learnt and done. A plain value that the wizard owns and the engine
// changes in place; the job registry stores its JSON.
#include "core/common/json.h"
#include "core/tools/provisioning/acknowledged_bench_host.h"
#include "core/tools/provisioning/device_registry_entry.h"
#include "core/tools/provisioning/ip_pool_config.h"
#include "core/tools/provisioning/planned_action.h"
#include "core/tools/provisioning/port_ledger_entry.h"
#include "core/tools/provisioning/port_plan_entry.h"
#include "core/tools/provisioning/provisioning_models.h"
#include "core/tools/provisioning/switch_mutation_log.h"

#include <QDateTime>
#include <QList>
#include <QStringList>
#include <optional>

namespace kelzo::provisioning {

enum class JobPhase { setup, ready, running, verifying, complete, aborted };
template <>
struct EnumNames<JobPhase> {
    static constexpr std::array<const char *, 6> names{"setup", "ready", "running", "verifying", "complete", "aborted"};
};

// What recordPortLedgerOutcome stores beside the status.
struct PortOutcome {
    std::optional<DeviceRole> plannedRole = std::nullopt;
    std::optional<QString> assignedIp = std::nullopt;
    std::optional<QString> assignedMac = std::nullopt;
    std::optional<int> vlanAfter = std::nullopt;
    bool clearAssigned = false;
    bool clearFactory = false;
};

class ProvisionJob
{
public:
    // A job with the defaults of its line: critical ports [23, 24] and a
    // 24-port skip plan for a switch-isolated line, none otherwise; a salt
    // from the secure random source.
    ProvisionJob(QString id, std::optional<SwitchModel> switchModel, EndpointProductLine line);
    // Id from the time in milliseconds, line kv687, no switch.
    static ProvisionJob create();

    QString id;
    std::optional<SwitchModel> switchModel;
    EndpointProductLine endpointProductLine;
    QString switchIp;
    QString switchUsername = QStringLiteral("admin");
    // Never written into the JSON: the registry keeps it in the secret store.
    QString switchPassword;
    int portCount = 24;
    QList<int> criticalPorts;
    RoutingMode routingMode = RoutingMode::perEncoderIsolation;
    PortIsolationMode portIsolationMode;
    bool usePortPlanTemplate = false;
    IpPoolConfig ipPools;
    QList<PortPlanEntry> portPlan;
    bool dryRun = true;
    bool fastMode = true;
    int macSalt = 0;
    JobPhase phase = JobPhase::setup;
    QList<DeviceRegistryEntry> registry;
    // In insertion order; a replaced entry keeps its place.
    QList<PortLedgerEntry> portLedger;
    QList<AcknowledgedBenchHost> acknowledgedBenchHosts;
    QStringList reclaimablePoolIps;
    SwitchMutationLog switchMutationLog;
    QStringList logLines;
    QList<PlannedAction> plannedActions;
    bool verificationPassed = false;
    bool resultsAcknowledged = false;
    bool savedToBoot = false;
    // Why the working ports could not be opened again when the wizard last
    // closed; in the JSON only while set.
    std::optional<QString> isolationRestoreFailure;
    QDateTime createdAt;
    QDateTime updatedAt;

    // The keys in their fixed order; no password.
    Json toJson() const;
    // Throws KelzoException for a value of the wrong type; passes the job
    // through AvBulkProvisionFeatures::clampJob.
    static ProvisionJob fromJson(const Json &map);

    void touch();
    void appendLog(const QString &message);
    EndpointModel endpointModelFor(DeviceRole role) const;
    QString factoryIpFor(DeviceRole role) const;
    QString switchLabel() const;
    bool switchSetupComplete() const;
    QString endpointFamilyLabel() const;
    void consumeReclaimablePoolIp(const QString &ip);

    void clearPortLedger();
    const PortLedgerEntry *ledgerEntry(int port) const;
    bool portLedgerDone(int port) const;
    int portLedgerDoneInPlanCount() const;
    void recordPortFactorySighting(int port, std::optional<QString> factoryIp, std::optional<QString> factoryMac,
                                   std::optional<DeviceRole> plannedRole, std::optional<DeviceRole> seenRole);
    void recordPortLedgerProbe(int port, bool reachable);
    void recordPortLedgerOutcome(int port, PortLedgerStatus status, const PortOutcome &outcome = PortOutcome());
    std::optional<QString> expectedIpForPort(int port) const;
    // Forgets the progress of the ports (all when none are given); assigned
    // addresses go back to reclaimablePoolIps once.
    void invalidatePortProgressForPlanChange(std::optional<QList<int>> ports = std::nullopt);

private:
    ProvisionJob(QString id, std::optional<SwitchModel> switchModel, EndpointProductLine line, bool drawSalt);
    void putLedgerEntry(const PortLedgerEntry &entry);
};

class AvBulkProvisionFeatures
{
public:
    // What every read job passes through: a line that cannot be provisioned
    // becomes kv687 with its pools and no switch state; switch-based routing
    // never survives; a switch that cannot isolate ports leaves the job to
    // manual isolation.
    static void clampJob(ProvisionJob &job);
    static bool isSwitchPortControlReady(std::optional<SwitchModel> model);
    static void _clearStaleProvisioningState(ProvisionJob &job);
};

} // namespace kelzo::provisioning
