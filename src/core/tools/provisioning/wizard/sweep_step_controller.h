#pragma once

// The wizard's subnet sweep: its run over the pool and factory addresses
// (simulated in a preview), its start on the steps that need it, the result
// kept in step with the registry, and the operator's answers to a finding.
// It announces its changes with the wizard's changed().
#include "core/tools/provisioning/bench/bench_subnet_map_model.h"
#include "core/tools/provisioning/bench/ip_pool_sweep_result.h"
#include "core/tools/provisioning/provision_job.h"
#include "core/tools/provisioning/wizard/wizard_step_controller.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace kelzo::provisioning {

class IpPoolSubnetSweep;

class SweepStepController : public WizardStepController
{
    Q_OBJECT
public:
    // The host outlives the step.
    explicit SweepStepController(WizardStepHost &wizard, QObject *parent = nullptr);
    ~SweepStepController() override;


    bool isPoolSweepRunning() const { return m_running; }
    // Every address has been probed; the alive hosts are being identified.
    bool poolSweepIdentifying() const { return m_identifying; }
    int poolSweepDone() const { return m_done; }
    int poolSweepTotal() const { return m_total; }
    // Raised each time a result is stored or rebuilt.
    int poolSweepResultVersion() const { return m_resultVersion; }
    const std::optional<IpPoolSweepResult> &poolSweepResult() const { return m_result; }
    // Why the last start was refused, or the error of the last sweep.
    const std::optional<QString> &poolSweepMessage() const { return m_message; }
    bool poolSweepAutoStarted() const { return m_autoStarted; }
    int poolSweepGeneration() const { return m_generation; }
    // The first entry of the last result with that address.
    std::optional<IpPoolSweepEntry> sweepEntryForIp(const QString &ip) const;
    BenchSubnetMapModel benchSubnetMap() const;

    // A preview job simulates the sweep and sends nothing.
    QCoro::Task<void> startPoolSubnetSweep();
    // Stops the address scan; its partial result is still stored unless
    // discarded. False when no sweep was there to cancel.
    bool cancelPoolSubnetSweep(bool discardPendingResult = false);
    // Run and Verify start the sweep by themselves, once per visit.
    void maybeAutoStartPoolSubnetSweep();
    // The operator's answers to a finding; nothing while registry edits are blocked.
    QCoro::Task<void> acknowledgeSweepHost(QString ip);
    QCoro::Task<void> reconcileSweepRegistryIp(QString ip, QString registryEntryId);
    QCoro::Task<void> adoptSweepHost(QString ip);
    // After a registry change: brings the result in line with the registry
    // at those addresses (all the registry's addresses when none); the
    // caller notifies.
    void syncRegistryIntoResult(const std::optional<QStringList> &ips = std::nullopt);

    // --- for the wizard ---
    bool shouldAutoStartOnStep(int step) const;
    // After a step change or a resume: the automatic start, once the loop turns.
    void scheduleAutoStart();
    // A new visit of a step may start the sweep again.
    void allowAutoStart() { m_autoStarted = false; }
    // For a new job.
    void forgetResult();

private:
    friend class AvBulkProvisionControllerTestAccess;

    QCoro::Task<void> _runLive(int generation);
    IpPoolSweepResult _simulateResult() const;
    std::shared_ptr<IpPoolSubnetSweep> _newSweep() const;
    // After a registry edit of a finding: the result, the save, the notification.
    QCoro::Task<void> _afterRegistryEdit(QStringList ips);

    bool m_running = false;
    bool m_identifying = false;
    int m_done = 0;
    int m_total = 0;
    int m_resultVersion = 0;
    std::optional<IpPoolSweepResult> m_result;
    std::shared_ptr<IpPoolSubnetSweep> m_sweep;
    std::optional<QString> m_message;
    bool m_autoStarted = false;
    int m_generation = 0;
};

} // namespace kelzo::provisioning
