#pragma once

// The agent's side of bulk provisioning: plans, one live run at a time in the
// background with its log tail and last error, abort, and the save to boot.
// The saved job and its switch password stay with the job registry; what an
// agent sees never holds the password.
#include "core/common/json.h"
#include "core/tools/provisioning/provisioning_orchestrator.h"
#include "core/tools/provisioning/provisioning_run_guard.h"

#include <QCoro/QCoroTask>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace kelzo {

class AppData;
class SecretStore;

class McpProvisionRuns
{
public:
    using OrchestratorOptions = std::function<provisioning::ProvisioningOrchestratorOptions(provisioning::JobRegistry &)>;
    static constexpr int kTailLines = 200;
    static constexpr int kSnapshotTailLines = 40;
    static inline const QString kBusyCode = QStringLiteral("provision_busy");

    // The guard is the instance's, shared with the provisioning wizard; the
    // options are what a wizard's orchestrator is made with.
    McpProvisionRuns(AppData &settings, SecretStore &secrets, provisioning::ProvisioningRunGuard &guard,
                     OrchestratorOptions options);
    ~McpProvisionRuns();
    McpProvisionRuns(const McpProvisionRuns &) = delete;
    McpProvisionRuns &operator=(const McpProvisionRuns &) = delete;

    // Dry: the plan, nothing saved or sent. Live: raises "provision_busy" while
    // any run talks to the equipment, "switch_password_missing" when neither
    // the job nor the saved job of the same id holds the switch password.
    QCoro::Task<Json> run(bool dryRun, Json job);
    QCoro::Task<Json> abort();
    QCoro::Task<Json> getJob(std::optional<QString> jobId);
    QCoro::Task<Json> listJobs();
    // Raises "no_job", "job_mismatch" (the held run's job is not the saved
    // one) and "provision_busy".
    QCoro::Task<Json> saveToBoot(bool confirm, bool execute);

    bool runInFlight() const;
    // Whether the background run of the last live start has finished.
    bool idle() const;
    provisioning::JobRegistry &registry();
    void setOrchestratorOptions(OrchestratorOptions options);

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace kelzo
